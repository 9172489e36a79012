#!/usr/bin/env python3
"""Batch conversion under Wine and Xvfb: a folder tree of voice files (SILK, AMR-NB and
AMR-WB) converted with one press of "转换", a second run that finds nothing new, AMR files
converted one at a time, closing the window in the middle of a batch, files named .mp3
judged by their content, failures told in the order of the paths, the bar, the label
and the caption following the whole batch, two programs converting one folder at the
same time, and MP3s that keep their voice's time and name and tell a later batch which
voice made them.

usage: batch_wine_test.py <velmora.exe> <window_probe.exe> <work folder> [unittest arguments]
Skips without the SILK reference material ($SILK_VECTORS).
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "app"), os.path.join(here, "..", "decoder_tool")]
import amr_files  # noqa: E402
from listening import LIKENESS_THRESHOLD, decoded_by_the_programs_decoder, likeness  # noqa: E402
from velmora_gui import STREAMS, VECTORS, ConversionTest, Velmora, long_stream, windows_path  # noqa: E402

PROGRAM, PROBE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
SCREENSHOTS = os.path.join(WORK, "screenshots")
FAILURE_LIST = "Velmora-失败.txt"

# Where each voice file of the tree comes from; names and folders as phones keep them.
TREE = {
    "a.silk": "wechat_24k_20ms.silk",
    "b.amr": "wechat_16k_60ms_dtx.silk",  # SILK under an AMR name
    "c 语音.silk": "wechat_24k_swb_40k.silk",
    "sub/d.silk": "wechat_24k_20ms.silk",
    "sub/e.amr": "truncated.silk",
    "sub/deeper/f.silk": "corrupt_bitflips.silk",
    "sub/deeper/g": "empty_and_oversized_packets.silk",
    "sub 2/j.silk": "wechat_16k_60ms_dtx.silk",
    "sub 2/k.silk": "wechat_24k_20ms.silk",
    "sub 2/l.silk": "wechat_24k_swb_40k.silk",
    "h.silk": "wechat_24k_20ms.silk",  # its MP3 is there already
    "locked/i.silk": "header_only.silk",  # no MP3 can be made in its folder: this one fails
}
# Real AMR files, made from espeak-ng speech: band and mode.
AMR_TREE = {
    "sub/real.amr": (amr_files.NARROW, 7),
    "sub 2/m 4.75.amr": (amr_files.NARROW, 0),
    "wide.awb": (amr_files.WIDE, 8),
}
CONVERTED = [n for n in TREE if n not in ("h.silk", "locked/i.silk")] + list(AMR_TREE)
OLD_MP3 = b"ID3 made by hand"


class one_of_two(Velmora):
    """A program that runs beside another one: the probe tells them apart by the path each holds in
    its field, given on its command line."""

    def __init__(self, session, path_text):
        self.path_text = path_text
        super().__init__(session, PROGRAM, PROBE, os.path.join(WORK, "program"), arguments=(path_text,))

    def probe_run(self, *arguments):
        return self.session.run(self.probe, "--holding", self.path_text, *arguments)


# 100 ns steps from 1601 to 1970: the system's file times.
FILE_TIME_AT_1970 = 116444736000000000


def file_time_of(path):
    return os.stat(path).st_mtime_ns // 100 + FILE_TIME_AT_1970


def id3v2_texts(path):
    """The text frames of the ID3v2 tag the file starts with, read as any tag reader would:
    {frame id: [texts]}, a TXXX frame as its description and its value."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:3] == b"ID3" and data[3] in (3, 4), data[:10]
    size = sum(b << (7 * (3 - i)) for i, b in enumerate(data[6:10]))
    frames, at = {}, 10
    while at + 10 <= 10 + size and data[at] != 0:
        frame_id = data[at:at + 4].decode("ascii")
        length = int.from_bytes(data[at + 4:at + 8], "big")
        body = data[at + 10:at + 10 + length]
        encoding, text = body[0], body[1:]
        if encoding in (1, 2):
            units = [text[i:i + 2] for i in range(0, len(text) - 1, 2)]
            ends = [i for i, unit in enumerate(units) if unit == b"\0\0"] + [len(units)]
            parts = [b"".join(units[:ends[0]]), b"".join(units[ends[0] + 1:])]
            texts = [p.decode("utf-16" if encoding == 1 else "utf-16-be").rstrip("\0") for p in parts]
        else:
            texts = [p.decode("latin-1" if encoding == 0 else "utf-8") for p in text.split(b"\0", 1)]
        frames.setdefault(frame_id, []).append(texts if frame_id == "TXXX" else texts[0])
        at += 10 + length
    frames["ID3v1"] = data[-128:-125] == b"TAG"
    return frames


def count_in(summary, label):
    found = re.search(re.escape(label) + r"：?\s?(\d+) 个", summary)
    return int(found.group(1)) if found else 0


def mp3_of(name):
    base, extension = os.path.splitext(name)
    return (base if extension else name) + ".mp3"


@unittest.skipUnless(os.path.isdir(STREAMS), "SILK reference vectors not found at %s" % VECTORS)
class batch_conversion(ConversionTest):
    work, program, probe, voices = WORK, PROGRAM, PROBE, "voice batch"

    def make_amr_file(self, name):
        magic, mode = AMR_TREE[name]
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(amr_files.encode(magic, amr_files.speech(amr_files.RATE[magic]), mode))
        return path

    def make_tree(self):
        for name, stream in TREE.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copy(os.path.join(STREAMS, stream), path)
        for name in AMR_TREE:
            self.make_amr_file(name)
        with open(os.path.join(self.root, "h.mp3"), "wb") as f:
            f.write(OLD_MP3)
        with open(os.path.join(self.root, "notes.txt"), "w") as f:
            f.write("not a voice file")
        self.lock(os.path.join(self.root, "locked"))

    def lock(self, folder):
        """Makes the folder immutable: nothing can be created in it, not even by root."""
        if subprocess.run(["chattr", "+i", folder], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is needed to make a folder where no MP3 can be written")
        self.addCleanup(subprocess.run, ["chattr", "-i", folder])

    def leftovers(self):
        """Files a conversion may leave behind: temporary PCMs and partial MP3s."""
        return [p for pattern in ("**/*.tmp", "**/*.pcm", "**/~velmora-*.part") for folder in (self.root, self.temp)
                for p in glob.glob(os.path.join(folder, pattern), recursive=True)]

    def start_batch(self, path):
        self.app.type_into_edit_box(path)
        self.app.click("转换")

    def finish_batch(self, screenshot):
        self.app.wait_for_message_box(seconds=300)
        self.session.screenshot(os.path.join(SCREENSHOTS, screenshot))
        summary = self.app.text("message-text")
        self.app.text("close-dialog")
        return summary

    def assert_counts(self, summary, converted, skipped, failed):
        self.assertIn("已转换：%d 个" % converted, summary)
        self.assertIn("已跳过：%d 个" % skipped, summary)
        self.assertIn("失败：%d 个" % failed, summary)

    def test_a_folder_tree_converts_once_and_a_second_run_finds_nothing_new(self):
        self.make_tree()
        before = set(self.leftovers())
        self.start_batch(windows_path(self.root))
        captions = set()
        while self.app.probe_run("message-text", "--no-wait").returncode != 0 and len(captions) < 3:
            captions.add(self.app.text("caption"))
            time.sleep(0.3)
        summary = self.finish_batch("batch-summary.png")

        self.assertTrue(any(re.fullmatch(r"Velmora — \d+/14", c) for c in captions), captions)
        self.assert_counts(summary, converted=13, skipped=2, failed=1)
        self.assertIn("不是silk语音 1 个，MP3已存在 1 个", summary)
        self.assertIn("\\locked\\i.silk：", summary)
        self.assertEqual(self.app.text("caption"), "Velmora")
        for name in CONVERTED:
            self.assertGreater(os.path.getsize(os.path.join(self.root, mp3_of(name))), 1000, name)
        with open(os.path.join(self.root, "h.mp3"), "rb") as f:
            self.assertEqual(f.read(), OLD_MP3)
        self.assertEqual(os.listdir(os.path.join(self.root, "locked")), ["i.silk"])
        with open(os.path.join(self.root, FAILURE_LIST), "rb") as f:
            failures = f.read().decode("utf-8-sig").splitlines()
        self.assertEqual(len(failures), 1)
        source, reason = failures[0].split("\t")
        self.assertEqual(source, windows_path(os.path.join(self.root, "locked", "i.silk")))
        self.assertIn(reason, summary)
        self.assertEqual(set(self.leftovers()), before)

        self.start_batch(windows_path(self.root))
        summary = self.finish_batch("batch-second-run.png")
        self.assert_counts(summary, converted=0, skipped=15, failed=1)

    def convert_one_amr_file(self, name):
        voice = self.make_amr_file(name)
        self.start_batch(windows_path(voice))
        self.app.wait_for_message_box(seconds=120)
        text = self.app.text("message-text")
        self.app.text("close-dialog")
        self.assertTrue(text.startswith("转换完成"), text)
        # The MP3 sounds like the program's own decoder's output, 20 ms for every frame.
        reference = decoded_by_the_programs_decoder(self.session, os.path.dirname(self.app.program), voice,
                                                    os.path.join(WORK, "reference.pcm"))
        with open(voice, "rb") as f:
            self.assertEqual(len(reference), 480 * len(amr_files.frames(f.read())))
        self.assertGreaterEqual(likeness(reference, os.path.join(self.root, mp3_of(name))), LIKENESS_THRESHOLD)

    def test_an_amr_nb_file_converts_on_its_own(self):
        self.convert_one_amr_file("sub/real.amr")

    def test_an_amr_wb_file_converts_on_its_own(self):
        self.convert_one_amr_file("wide.awb")

    def test_mp3_names_are_judged_by_content_and_failures_come_in_the_order_of_the_paths(self):
        with open(os.path.join(STREAMS, "header_only.silk"), "rb") as f:
            no_voice = f.read()
        music = {"tagged.mp3": OLD_MP3, "untagged.mp3": b"\xff\xfb\x90\x64" + bytes(400)}
        files = {
            "voice.mp3": long_stream("wechat_24k_20ms.silk", 1),  # a voice message saved under an MP3 name
            "notes.mp3": b"not a voice file",
            "第1条/语音.silk": long_stream("wechat_24k_20ms.silk", 15),  # five minutes decoded before it fails
            "第2条.silk": no_voice,  # these two fail at once
            "第10条.silk": no_voice,
            **music,
        }
        for name, content in files.items():
            os.makedirs(os.path.dirname(os.path.join(self.root, name)), exist_ok=True)
            with open(os.path.join(self.root, name), "wb") as f:
                f.write(content)
        self.lock(os.path.join(self.root, "第1条"))
        gone = windows_path(os.path.join(WORK, "gone.silk"))

        self.app.type_into_edit_box(windows_path(self.root) + ";" + gone, tries=3)
        self.app.click("转换")
        summary = self.finish_batch("batch-mp3-names-and-failure-order.png")

        self.assert_counts(summary, converted=1, skipped=1, failed=4)
        self.assertIn("不是silk语音 1 个，MP3已存在 0 个", summary)
        self.assertGreater(os.path.getsize(os.path.join(self.root, "voice.mp3.mp3")), 1000)
        with open(os.path.join(self.root, "voice.mp3"), "rb") as f:
            self.assertTrue(f.read().startswith(b"\x02#!SILK_V3"))
        for name, content in music.items():
            with open(os.path.join(self.root, name), "rb") as f:
                self.assertEqual(f.read(), content, name)
        # The paths as named, the folder's files by the numbers in their names; they end in another order.
        in_order = [windows_path(os.path.join(self.root, name))
                    for name in ("第1条/语音.silk", "第2条.silk", "第10条.silk")] + [gone]
        shown = [line.split("：")[0] for line in summary.splitlines() if line.startswith("Z:\\")]
        self.assertEqual(shown, in_order, summary)
        with open(os.path.join(self.root, FAILURE_LIST), "rb") as f:
            listed = [line.split("\t")[0] for line in f.read().decode("utf-8-sig").splitlines()]
        self.assertEqual(listed, in_order)

        # The MP3 made of voice.mp3 is no input now.
        self.app.type_into_edit_box(windows_path(self.root), tries=3)
        self.app.click("转换")
        summary = self.finish_batch("batch-mp3-names-second-run.png")
        self.assert_counts(summary, converted=0, skipped=2, failed=3)
        self.assertIn("不是silk语音 1 个，MP3已存在 1 个", summary)

    def test_mp3s_keep_their_voices_time_and_name_and_a_batch_knows_which_voice_made_each(self):
        folder = os.path.join(self.root, "家人 语音")  # the album, in Unicode
        os.makedirs(folder)
        x_silk, x, h = (os.path.join(folder, n) for n in ("x.silk", "x", "h.silk"))
        shutil.copy(os.path.join(STREAMS, "wechat_24k_20ms.silk"), x_silk)
        shutil.copy(os.path.join(STREAMS, "wechat_16k_60ms_dtx.silk"), x)  # another message
        shutil.copy(os.path.join(STREAMS, "wechat_24k_20ms.silk"), h)
        with open(os.path.join(folder, "h.mp3"), "wb") as f:
            f.write(OLD_MP3)  # the user's own
        mid_2021 = 1623758400  # noon, 15 June: the same year in every time zone
        for i, path in enumerate((x_silk, x)):
            os.utime(path, ns=((mid_2021 + 3600 * i) * 10**9,) * 2)

        def made_from(voice, mp3):
            """The MP3 dated like its voice, and its tag naming it."""
            name = os.path.basename(voice)
            self.assertEqual(os.stat(mp3).st_mtime_ns, os.stat(voice).st_mtime_ns, mp3)
            tag = id3v2_texts(mp3)
            self.assertEqual(tag["TIT2"], [os.path.splitext(name)[0] if "." in name else name])
            self.assertEqual(tag["TALB"], ["家人 语音"])
            self.assertEqual(tag["TYER"], [time.strftime("%Y", time.localtime(os.stat(voice).st_mtime))])
            self.assertEqual(tag["TXXX"], [["Velmora source", "%s|%d|%d" % (
                name, os.path.getsize(voice), file_time_of(voice))]])
            self.assertFalse(tag["ID3v1"])
            self.assertGreater(os.path.getsize(mp3), 1000)

        def contents():
            found = {}
            for name in sorted(os.listdir(folder)):
                with open(os.path.join(folder, name), "rb") as f:
                    found[name] = f.read()
            return found

        # x.silk converted alone makes x.mp3.
        self.app.type_into_edit_box(windows_path(x_silk), tries=3)  # typed Chinese may lose a character
        self.app.click("转换")
        self.app.wait_for_message_box(seconds=120)
        self.assertTrue(self.app.text("message-text").startswith("转换完成"))
        self.app.text("close-dialog")
        made_from(x_silk, os.path.join(folder, "x.mp3"))

        # The voice x takes the rule's next name; x.silk is not converted again; h.mp3 is kept.
        before = contents()
        self.app.type_into_edit_box(windows_path(folder), tries=3)  # replacing the path typed before
        self.app.click("转换")
        summary = self.finish_batch("batch-knows-its-mp3s.png")
        self.assert_counts(summary, converted=1, skipped=2, failed=0)
        self.assertIn("MP3已存在 2 个", summary)
        after = contents()
        self.assertEqual(set(after) - set(before), {"x.mp3.mp3"})
        self.assertEqual({n: after[n] for n in before}, before)
        made_from(x, os.path.join(folder, "x.mp3.mp3"))

        # x.silk changes: its MP3 is made again; x and h stay as they are.
        shutil.copy(os.path.join(STREAMS, "wechat_24k_swb_40k.silk"), x_silk)
        os.utime(x_silk, ns=((mid_2021 + 7200) * 10**9,) * 2)
        before = contents()
        self.app.click("转换")
        summary = self.finish_batch("batch-remakes-a-changed-voice.png")
        self.assert_counts(summary, converted=1, skipped=2, failed=0)
        after = contents()
        self.assertEqual(set(after), set(before))
        self.assertEqual([n for n in before if after[n] != before[n]], ["x.mp3"])
        made_from(x_silk, os.path.join(folder, "x.mp3"))
        self.assertNotIn(FAILURE_LIST, after)

    def progress_shown(self):
        """The caption, the label, the bar's position and the label read once more: when both
        reads of the label agree, the bar read between them belongs to that label."""
        caption, label, position, label_again = self.app.text("progress").split("\n")
        return caption, label, int(position), label_again

    def test_the_bar_the_label_and_the_caption_follow_the_whole_batch(self):
        count = 6
        os.makedirs(self.root)
        # Each one 20 s longer than the one before: they end one by one, however many run side by side.
        for i in range(1, count + 1):
            with open(os.path.join(self.root, "v%d.silk" % i), "wb") as f:
                f.write(long_stream("wechat_24k_20ms.silk", i))
        batch_caption = re.compile(r"Velmora — (\d+)/%d" % count)
        self.start_batch(windows_path(self.root))
        self.app.wait_until(lambda: batch_caption.fullmatch(self.app.text("caption")), what="the batch to start")

        # Each value the window shows is read in turn: none may be lower than one read before it.
        figures = []  # the label's and the bar's, in the order read
        finished = []  # the caption's count, in the order read
        agreeing = set()  # figures of a label and a bar read as one
        counted = set()  # caption counts checked against the MP3s on disk
        shown = self.progress_shown()
        while batch_caption.fullmatch(shown[0]):
            mp3s = len(glob.glob(os.path.join(self.root, "*.mp3")))
            caption, label, position, label_again = shown
            for text in (label, label_again):
                self.assertRegex(text, r"^\d+ %$")
            figures += [int(label[:-2]), position, int(label_again[:-2])]
            finished.append(int(batch_caption.fullmatch(caption).group(1)))
            if label == label_again:
                self.assertEqual(position, int(label[:-2]), shown)
                agreeing.add(position)
            shown = self.progress_shown()
            # The caption read the same before and after the MP3s were counted: no file ended in between.
            if shown[0] == caption:
                self.assertEqual(mp3s, finished[-1], caption)
                counted.add(mp3s)
        self.assertEqual(figures, sorted(figures))
        self.assertEqual(finished, sorted(finished))
        # Enough was seen that a display driven by single files would have shown itself.
        self.assertGreaterEqual(len(agreeing), 3, agreeing)
        self.assertGreaterEqual(len(counted), 3, counted)

        summary = self.finish_batch("batch-progress-end.png")
        self.assert_counts(summary, converted=count, skipped=0, failed=0)
        self.assertEqual(self.progress_shown()[1:], ("100 %", 100, "100 %"))

    def test_closing_the_window_mid_batch_ends_the_tools_and_leaves_no_partial_file(self):
        os.makedirs(self.root)
        for i in range(12):
            shutil.copy(os.path.join(STREAMS, "wechat_24k_20ms.silk"), os.path.join(self.root, "v%02d.silk" % i))
        before = set(self.leftovers())
        self.start_batch(windows_path(self.root))
        self.app.wait_until(lambda: re.fullmatch(r"Velmora — [3-9]/12", self.app.text("caption")), seconds=120,
                            what="the batch to be under way")
        self.session.screenshot(os.path.join(SCREENSHOTS, "batch-running.png"))
        # Input is refused while the batch runs, dropped files too.
        self.assertEqual(self.app.probe_run("drop", windows_path(os.path.join(self.root, "v00.silk"))).returncode, 0)
        time.sleep(0.5)
        self.assertEqual(self.app.edit_text(), windows_path(self.root))
        self.assertEqual(self.app.close(), 0)

        mp3s = glob.glob(os.path.join(self.root, "*.mp3"))
        self.assertGreater(len(mp3s), 0)
        self.assertLess(len(mp3s), 12)
        sizes = {os.path.getsize(p) for p in mp3s}
        self.assertEqual(len(sizes), 1, "every MP3 that stays is complete: %s" % sizes)
        self.assertEqual(set(self.leftovers()), before)

    def test_two_programs_on_one_folder_convert_every_voice_once(self):
        folder = os.path.join(WORK, "two_programs")  # no blank: the path goes on a command line as it is
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        voices = ["v%d.silk" % i for i in range(8)]
        for name in voices:
            shutil.copy(os.path.join(STREAMS, "wechat_24k_20ms.silk"), os.path.join(folder, name))
        before = set(self.leftovers())
        self.app.close()
        # One folder, named two ways.
        programs = [one_of_two(self.session, windows_path(folder)), one_of_two(self.session, windows_path(folder) + "\\")]
        for program in programs:
            self.addCleanup(program.close)

        programs[0].click("转换")
        programs[0].wait_until(lambda: glob.glob(os.path.join(folder, "~velmora-*.part")), seconds=60,
                               what="the first program to be under way")
        programs[1].click("转换")
        summaries = []
        for program in programs:
            program.wait_for_message_box(seconds=300)
            self.session.screenshot(os.path.join(SCREENSHOTS, "two-programs-%d.png" % len(summaries)))
            summaries.append(program.text("message-text"))
            program.text("close-dialog")

        for summary in summaries:
            self.assertIn("失败：0 个", summary)
        # Each voice is converted by one program and passed over by the other, as held or as made.
        # Which program gets which voice is up to their timing; failure_cases_wine_test.py shows the
        # count of held voices with a holder the test controls.
        self.assertEqual(sum(count_in(s, "已转换") for s in summaries), len(voices), summaries)
        self.assertEqual(sum(count_in(s, "已跳过") for s in summaries), len(voices), summaries)
        sizes = {os.path.getsize(os.path.join(folder, mp3_of(name))) for name in voices}
        self.assertEqual(len(sizes), 1, "every MP3 whole: %s" % sizes)
        self.assertGreater(sizes.pop(), 50000)
        self.assertEqual(glob.glob(os.path.join(folder, "~velmora-*.part")), [])
        self.assertEqual(set(self.leftovers()), before)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])

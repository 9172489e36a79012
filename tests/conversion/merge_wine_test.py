#!/usr/bin/env python3
"""A conversation merged into one MP3 under Wine and Xvfb, driven as a user would: the
check box "合并为一个MP3" reached with Tab and ticked with the space bar, a folder of
messages named like the messenger's (hashes) merged in the order of their times, a CUE
sheet whose tracks start where each message sounds, a damaged message left out, a name
that is taken already, and the window closed in the middle of a merge.

usage: merge_wine_test.py <velmora.exe> <window_probe.exe> <work folder> [unittest arguments]
Skips without the SILK reference material ($SILK_VECTORS).
"""
import array
import glob
import os
import re
import shutil
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "app"), os.path.join(here, "..", "decoder_tool")]
import amr_files  # noqa: E402
from batch_wine_test import file_time_of, id3v2_texts  # noqa: E402
from listening import LAME_DELAY, LIKENESS_THRESHOLD, RATE, correlation, decoded_by_the_programs_decoder, decoded_mp3  # noqa: E402
from velmora_gui import STREAMS, VECTORS, ConversionTest, long_stream, windows_path  # noqa: E402

PROGRAM, PROBE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
SCREENSHOTS = os.path.join(WORK, "screenshots")
LOCALE = os.environ.get("VELMORA_LOCALE", "zh_CN")
MERGE_BOX = "合并为一个MP3"
SAMPLES_PER_CUE_FRAME = RATE // 75

# The lecture as it was recorded, message by message: a hash-like name and what it holds.
# Their names sort in another order than their times. The first message is long enough
# (over five minutes) that the MP3 is encoded in more than one part.
LECTURE = [
    ("c41d9e.silk", ("wechat_24k_20ms.silk", 16)),
    ("7be210.amr", "Welcome to the second lecture about the history of printing."),
    ("e09f33", "wechat_16k_60ms_dtx.silk"),
    ("0bad51.silk", "header_only.silk"),  # damaged: left out
    ("2a6c07.amr", "Movable type came to Europe in the fifteenth century."),
    ("91f4b8.silk", "wechat_24k_swb_40k.silk"),
    ("msg10.amr", "Thank you, and see you next week."),
]
DAMAGED = "0bad51.silk"
FIRST_TIME = time.mktime((2026, 3, 5, 9, 0, 0, 0, 0, -1))


def leftovers(*folders):
    """What a merge may leave behind: temporary PCMs and partial files."""
    return [p for folder in folders for p in glob.glob(os.path.join(folder, "**", "~velmora-*.part"), recursive=True)]


@unittest.skipUnless(os.path.isdir(STREAMS), "SILK reference vectors not found at %s" % VECTORS)
class merge(ConversionTest):
    work, program, probe, voices = WORK, PROGRAM, PROBE, "chats"

    def make_lecture(self, folder):
        os.makedirs(folder)
        for minute, (name, content) in enumerate(LECTURE):
            path = os.path.join(folder, name)
            if isinstance(content, tuple):
                with open(path, "wb") as f:
                    f.write(long_stream(*content))
            elif content.endswith(".silk"):
                shutil.copy(os.path.join(STREAMS, content), path)
            else:
                with open(path, "wb") as f:
                    f.write(amr_files.encode(amr_files.WIDE, amr_files.speech(16000, content), 8))
            os.utime(path, (FIRST_TIME + 60 * minute,) * 2)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not a voice")

    def tick_merge_box_with_the_keyboard(self):
        """From the path field: Tab to the check box past the two buttons, then the space bar."""
        self.app.focus_window("Velmora")
        self.app.text("focus-edit")
        for expected in ("选择", "转换", MERGE_BOX):
            self.app.key("Tab")
            self.app.wait_until(lambda: self.app.text("focused") == expected, what="the focus on %s" % expected)
        self.app.key("space")
        self.app.wait_until(lambda: self.app.text("checked", MERGE_BOX) == "1", what="the box ticked")

    def test_a_lecture_merges_in_time_order_with_tracks_where_each_message_starts(self):
        folder = os.path.join(self.root, "讲座 第2讲")
        self.make_lecture(folder)
        taken = os.path.join(self.root, "讲座 第2讲.mp3")
        with open(taken, "wb") as f:
            f.write(b"ID3 the user's own")
        before = set(leftovers(self.temp))

        self.assertEqual(self.app.text("checked", MERGE_BOX), "0")
        self.app.type_into_edit_box(windows_path(folder), tries=3)
        self.tick_merge_box_with_the_keyboard()
        self.session.screenshot(os.path.join(SCREENSHOTS, "merge_box_ticked-%s.png" % LOCALE))
        self.app.click("转换")
        captions = set()
        while self.app.probe_run("message-text", "--no-wait").returncode != 0:
            captions.add(self.app.text("caption"))
            time.sleep(0.2)
        summary = self.app.text("message-text")
        icon = self.app.message_icon(os.path.join(SCREENSHOTS, "merge_summary-%s.png" % LOCALE))
        self.app.text("close-dialog")

        merged = os.path.join(self.root, "讲座 第2讲 (2).mp3")
        cue = os.path.join(self.root, "讲座 第2讲 (2).cue")
        self.assertTrue(captions & {"Velmora — 合并 %d/7" % k for k in range(8)}, captions)
        self.assertIn("已合并：6 条语音", summary)
        self.assertIn(windows_path(merged), summary)
        self.assertIn("已跳过：1 个（不是silk语音）", summary)
        self.assertIn("未合并（失败）：1 个", summary)
        self.assertIn(windows_path(os.path.join(folder, DAMAGED)) + "：语音文件是空的或已损坏", summary)
        self.assertEqual(icon, "warning")
        self.assertEqual(self.app.text("caption"), "Velmora")
        with open(taken, "rb") as f:
            self.assertEqual(f.read(), b"ID3 the user's own")
        with open(os.path.join(folder, "Velmora-失败.txt"), encoding="utf-8-sig") as f:
            self.assertEqual(f.read().split("\t")[0], windows_path(os.path.join(folder, DAMAGED)))
        self.assertEqual(set(leftovers(self.temp, self.root)), before)

        voices = [os.path.join(folder, name) for name, _ in LECTURE if name != DAMAGED]
        self.assertEqual(file_time_of(merged), file_time_of(voices[-1]))
        tag = id3v2_texts(merged)
        self.assertEqual(tag["TIT2"], ["讲座 第2讲"])
        self.assertEqual(tag["TYER"], ["2026"])

        with open(cue, "rb") as f:
            sheet = f.read()
        self.assertTrue(sheet.startswith(b"\xef\xbb\xbf"))
        sheet = sheet.decode("utf-8-sig")
        self.assertIn('FILE "讲座 第2讲 (2).mp3" MP3', sheet)
        titles = re.findall(r'^ +TITLE "(.*)"', sheet, re.M)
        dates = re.findall(r'^ +REM DATE "(.*)"', sheet, re.M)
        indexes = re.findall(r"^ +INDEX 01 (\d+):(\d\d):(\d\d)", sheet, re.M)
        self.assertEqual(re.findall(r"^ +TRACK (\d+) AUDIO", sheet, re.M), ["01", "02", "03", "04", "05", "06"])
        self.assertEqual(titles, [os.path.basename(v) for v in voices])
        self.assertEqual(dates, [time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(os.stat(v).st_mtime))
                                 for v in voices])

        rate, channels, sound = decoded_mp3(merged)
        self.assertEqual((rate, channels), (RATE, 1))
        starts = [(int(m) * 60 + int(s)) * 75 + int(f) for m, s, f in indexes]
        self.assertEqual(starts[0], 0)
        previous_end = 0
        for number, (voice, frame) in enumerate(zip(voices, starts), 1):
            message = decoded_by_the_programs_decoder(self.session, self.app_folder(), voice,
                                                      os.path.join(WORK, "message.pcm"))
            # The first message sounds after the encoder's delay, each later one exactly at its track.
            start = LAME_DELAY if number == 1 else frame * SAMPLES_PER_CUE_FRAME
            heard = sound[start:start + min(len(message), 10 * RATE)]
            self.assertGreater(correlation(message[:len(heard)], heard), LIKENESS_THRESHOLD, "track %d" % number)
            pause = start - previous_end
            self.assertTrue(number == 1 or RATE // 2 <= pause < RATE // 2 + SAMPLES_PER_CUE_FRAME, pause)
            previous_end = start + len(message)

    def app_folder(self):
        return os.path.dirname(self.app.program)

    def test_closing_the_window_mid_merge_leaves_no_mp3_and_no_partial_files(self):
        folder = os.path.join(self.root, "long talk")
        os.makedirs(folder)
        for number in range(3):
            with open(os.path.join(folder, "part%d.silk" % number), "wb") as f:
                f.write(long_stream("wechat_24k_20ms.silk", 30))  # ten minutes: seconds of encoding
        before = set(leftovers(self.temp))

        self.app.type_into_edit_box(windows_path(folder))
        self.app.click(MERGE_BOX)
        self.app.wait_until(lambda: self.app.text("checked", MERGE_BOX) == "1", what="the box ticked")
        self.app.click("转换")
        # Every message is joined; their encoding takes seconds more. Closed too late, the
        # merged MP3 would be there and the test would fail.
        self.app.wait_until(lambda: self.app.text("caption") == "Velmora — 合并 3/3", seconds=120,
                            what="every message joined")
        self.assertTrue(leftovers(self.temp))
        self.assertEqual(self.app.close(), 0)

        self.assertEqual(sorted(os.listdir(self.root)), ["long talk"])
        self.assertEqual(set(leftovers(self.temp)), before)
        self.assertEqual(sorted(os.listdir(folder)), ["part0.silk", "part1.silk", "part2.silk"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])

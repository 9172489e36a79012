#!/usr/bin/env python3
"""Conversions that go wrong, under Wine and Xvfb, as a user meets them: a full
temporary folder, a full folder of voice files (converted or merged), voice files without voice, a
failure list that must follow the last run, messages that share a name, pasted
and missing paths, a folder that refuses writes, an MP3 another program holds, a
path of 300 characters, and a program killed mid-batch or just as it starts a tool;
a voice file written to while it converts, one another program holds, and one
that another Velmora converts or has converted meanwhile (rival_process.exe, $VELMORA_RIVAL_PROCESS, plays
the other program at the moments the test chooses).
None of them may end in a success with a short, empty or missing MP3.

usage: failure_cases_wine_test.py <velmora.exe> <window_probe.exe> <work folder> [unittest arguments]
Skips without the SILK reference material ($SILK_VECTORS).
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
from listening import LIKENESS_THRESHOLD, decoded_by_the_programs_decoder, likeness  # noqa: E402
from velmora_gui import STREAMS, VECTORS, SessionTest, Velmora, windows_path  # noqa: E402

PROGRAM, PROBE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
STREAM = os.path.join(STREAMS, "wechat_24k_20ms.silk")  # 20 s of voice
SCREENSHOTS = os.path.join(WORK, "screenshots")
PROGRAM_FOLDER = os.path.join(WORK, "program")
MARKED_HEADER = b"\x02#!SILK_V3"
RIVAL = os.environ.get("VELMORA_RIVAL_PROCESS", "")
DAY = 24 * 60 * 60
FAILURE_LIST = "Velmora-失败.txt"


def long_stream(repeats):
    """The reference stream's packets several times over: 20 s of voice each time."""
    with open(STREAM, "rb") as f:
        packets = f.read()[len(MARKED_HEADER):]
    return MARKED_HEADER + packets * repeats


def partial_files(*folders):
    return [p for folder in folders for p in glob.glob(os.path.join(folder, "**", "~velmora-*.part"), recursive=True)]


def fill(folder):
    """Takes the last free byte of the folder's volume."""
    descriptor = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(descriptor, bytes(4096))
    except OSError:
        pass
    finally:
        os.close(descriptor)


def own_tools():
    """This test's own tools that run, by process id with their command lines; other test runs on the
    machine have theirs."""
    tools = [windows_path(os.path.join(PROGRAM_FOLDER, name)).encode() for name in ("z3oro.exe", "v3vid.exe")]
    found = {}
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command_line = f.read()
        except OSError:
            continue
        if any(tool in command_line for tool in tools):
            found[int(entry)] = command_line
    return found


def own_tools_running():
    return bool(own_tools())


def end_own_tools():
    for pid in own_tools():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def started_by_wine(command_line):
    """Whether Wine has made the process: it then shows the Windows command line, not its loader's."""
    return command_line.startswith(b"Z:\\")


def audio_size(mp3):
    """The MP3's size without the ID3v2 tag it starts with."""
    with open(mp3, "rb") as f:
        header = f.read(10)
    tag = 10 + sum(b << (7 * (3 - i)) for i, b in enumerate(header[6:10])) if header[:3] == b"ID3" else 0
    return os.path.getsize(mp3) - tag


@unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
class failure_cases(SessionTest):
    work = WORK

    def setUp(self):
        self.folder = os.path.join(WORK, "voice files")
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.app = Velmora(self.session, PROGRAM, PROBE, PROGRAM_FOLDER)
        self.addCleanup(lambda: self.app.close())
        windows_temp = self.app.text("environment", "TEMP")
        self.assertTrue(windows_temp.startswith("C:\\"), windows_temp)
        self.temp = os.path.join(self.session.env["WINEPREFIX"], "drive_c", *windows_temp[3:].split("\\"))
        self.windows_temp = windows_temp
        for left in partial_files(self.temp):  # a test that failed half-way leaves them; they are not ours
            os.remove(left)

    def make_file(self, name, content):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def hold_open(self, path, seconds):
        """Another program holds the file open, sharing it with nobody, until the test ends."""
        holder = subprocess.Popen([self.session.wine, PROBE, "hold-open", windows_path(path), str(seconds)],
                                  env=self.session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.read(4), b"open")

    def convert(self, typed, screenshot, seconds=120):
        """Pastes the path, presses "转换" and gives the closing message's text; its icon is left in self.icon."""
        self.app.text("set-edit", typed)
        self.app.click("转换")
        self.app.wait_for_message_box(seconds=seconds)
        self.icon = self.app.message_icon(os.path.join(SCREENSHOTS, screenshot))
        text = self.app.text("message-text")
        self.app.text("close-dialog")
        self.app.wait_until(lambda: self.app.probe_run("message-text", "--no-wait").returncode != 0,
                            what="the message box to go")
        return text

    def mp3s(self):
        return sorted(os.path.relpath(p, self.folder) for p in glob.glob(os.path.join(self.folder, "**", "*.mp3"),
                                                                        recursive=True))

    def test_a_full_temporary_folder_fails_plainly_and_leaves_no_mp3(self):
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", self.temp], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted on the prefix's Temp here (%s); the decoder tool's write "
                          "failure is tested natively on /dev/full" % mounted.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", self.temp])
        voice = self.make_file("one minute.silk", long_stream(3))  # 2.9 MB of samples

        text = self.convert(windows_path(voice), "full-temp-single.png")
        mp3 = windows_path(os.path.join(self.folder, "one minute.mp3"))
        self.assertTrue(text.startswith("转换失败：磁盘空间不足：%s（问题出在临时文件夹 %s）    【" % (mp3, self.windows_temp)),
                        text)
        self.assertEqual(self.mp3s(), [])
        self.assertEqual(partial_files(self.temp, self.folder), [])

        # In a batch too, every time: it never passes for an MP3 that exists.
        for run in range(2):
            summary = self.convert(windows_path(self.folder), "full-temp-batch-%d.png" % run)
            self.assertIn("已转换：0 个", summary)
            self.assertIn("MP3已存在 0 个", summary)
            self.assertIn("失败：1 个\r\n%s：磁盘空间不足：%s（问题出在临时文件夹 %s）\r\n"
                          % (windows_path(voice), mp3, self.windows_temp), summary)
            self.assertEqual(self.mp3s(), [])

    def full_folder_with(self, *names):
        """A folder of a 1 MB volume of its own holding these voices, with its last byte taken."""
        full = os.path.join(self.folder, "full")
        os.makedirs(full)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", full], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here (%s)" % mounted.stderr.decode().strip())
        self.addCleanup(subprocess.run, ["umount", "-l", full])
        voices = [os.path.join(full, name) for name in names]
        for voice in voices:
            shutil.copy(STREAM, voice)
        fill(full)
        return full, voices

    def test_a_full_folder_is_told_by_the_mp3_and_keeps_no_list(self):
        full, (voice,) = self.full_folder_with("a.silk")
        list_in_temp = os.path.join(self.temp, FAILURE_LIST)
        if os.path.exists(list_in_temp):
            os.remove(list_in_temp)
        reason = "磁盘空间不足：" + windows_path(os.path.join(full, "a.mp3"))

        text = self.convert(windows_path(voice), "full-folder-single.png")
        self.assertTrue(text.startswith("转换失败：%s    【" % reason), text)
        self.assertEqual(self.icon, "stop")

        summary = self.convert(windows_path(full), "full-folder-batch.png")
        self.assertIn("失败：1 个\r\n%s：%s\r\n" % (windows_path(voice), reason), summary)
        self.assertIn("全部失败的文件见 %s\\%s" % (self.windows_temp, FAILURE_LIST), summary)
        self.assertEqual(self.icon, "warning")
        with open(list_in_temp, "rb") as f:
            self.assertEqual(f.read().decode("utf-8-sig"), "%s\t%s\r\n" % (windows_path(voice), reason))
        self.assertEqual(sorted(os.listdir(full)), ["a.silk", "filler"])

    def test_a_merge_into_a_full_folder_is_told_plainly_and_leaves_no_partial_mp3(self):
        full, voices = self.full_folder_with("a.silk", "b.silk")
        self.app.click("合并为一个MP3")
        self.app.wait_until(lambda: self.app.text("checked", "合并为一个MP3") == "1", what="the box ticked")

        # Files chosen inside the folder merge into it.
        summary = self.convert(";".join(windows_path(v) for v in voices), "full-folder-merge.png")
        self.assertIn("没有生成合并的 MP3：磁盘空间不足：%s\r\n" % windows_path(os.path.join(full, "full.mp3")), summary)
        self.assertIn("未合并（失败）：0 个", summary)
        self.assertEqual(self.icon, "warning")
        self.assertEqual(sorted(os.listdir(full)), ["a.silk", "b.silk", "filler"])
        self.assertEqual(partial_files(self.temp), [])

    def test_the_failure_list_tells_the_last_run_and_the_summary_warns_only_then(self):
        voice = self.make_file("a.silk", MARKED_HEADER)
        listed = os.path.join(self.folder, FAILURE_LIST)
        summary = self.convert(windows_path(self.folder), "list-of-a-failed-run.png")
        self.assertIn("失败：1 个", summary)
        self.assertEqual(self.icon, "warning")
        self.assertTrue(os.path.isfile(listed))

        shutil.copy(STREAM, voice)  # mended: the next run is clean
        summary = self.convert(windows_path(self.folder), "list-of-a-clean-run.png")
        self.assertIn("已转换：1 个", summary)
        self.assertIn("失败：0 个", summary)
        self.assertEqual(self.icon, "information")
        self.assertFalse(os.path.exists(listed))

    def test_a_file_without_voice_fails(self):
        damaged_amr_frame = bytes([7 << 3]) + os.urandom(31)  # 12.2 kbit/s, quality bit cleared
        cases = [("header alone.silk", MARKED_HEADER),
                 ("a broken first length.silk", MARKED_HEADER + b"\xff\xff" + os.urandom(200 * 1024)),
                 ("a first length beyond the file.silk", MARKED_HEADER + b"\x00\x70" + os.urandom(100)),
                 ("damaged frames only.amr", b"#!AMR\n" + damaged_amr_frame * 50)]
        for name, content in cases:
            with self.subTest(name):
                voice = self.make_file(name, content)
                text = self.convert(windows_path(voice), "no-voice-%s.png" % os.path.splitext(name)[0].replace(" ", "-"))
                self.assertTrue(text.startswith("转换失败：语音文件是空的或已损坏"), text)
                self.assertEqual(self.mp3s(), [])
        summary = self.convert(windows_path(self.folder), "no-voice-batch.png")
        self.assertIn("已转换：0 个", summary)
        self.assertIn("失败：%d 个" % len(cases), summary)

    def test_messages_with_one_name_keep_an_mp3_each(self):
        for name in ("x", "x.amr", "x.silk"):
            shutil.copy(STREAM, os.path.join(self.folder, name))
        summary = self.convert(windows_path(self.folder), "same-name-batch.png", seconds=300)
        self.assertIn("已转换：3 个", summary)
        self.assertIn("MP3已存在 0 个", summary)
        self.assertEqual(self.mp3s(), ["x.amr.mp3", "x.mp3", "x.silk.mp3"])
        # Their tags name three voices; the audio after them is one.
        sizes = {audio_size(os.path.join(self.folder, mp3)) for mp3 in self.mp3s()}
        self.assertEqual(len(sizes), 1, "three whole MP3s of one voice: %s" % sizes)
        self.assertGreater(sizes.pop(), 50000)

        summary = self.convert(windows_path(self.folder), "same-name-second-batch.png")
        self.assertIn("已转换：0 个", summary)
        self.assertIn("MP3已存在 3 个", summary)

    def test_pasted_paths_convert_and_a_missing_one_is_named(self):
        voice = os.path.join(self.folder, "copied as path.silk")
        shutil.copy(STREAM, voice)
        text = self.convert('   "%s" ' % windows_path(voice), "pasted-path.png")
        self.assertTrue(text.startswith("转换完成"), text)
        self.assertEqual(self.mp3s(), ["copied as path.mp3"])

        missing = windows_path(os.path.join(self.folder, "gone.silk"))
        self.assertTrue(self.convert(missing, "missing-file.png").startswith("找不到文件：" + missing))
        other = self.make_file("notes.silk", b"not a voice file")
        self.assertTrue(self.convert(windows_path(other), "not-voice.png").startswith("请检查是否有微信silk语音文件"))

    def test_a_folder_that_refuses_writes_is_named_and_the_list_goes_to_temp(self):
        locked = os.path.join(self.folder, "locked")
        os.makedirs(locked)
        voice = os.path.join(locked, "a.silk")
        shutil.copy(STREAM, voice)
        # Immutable: nothing can be created in it, not even by root.
        if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is needed to make a folder where no MP3 can be written")
        self.addCleanup(subprocess.run, ["chattr", "-i", locked])
        reason = "没有写入权限（文件夹只读或受保护）：" + windows_path(os.path.join(locked, "a.mp3"))

        text = self.convert(windows_path(voice), "read-only-single.png")
        self.assertTrue(text.startswith("转换失败：" + reason), text)

        list_in_temp = os.path.join(self.temp, FAILURE_LIST)
        if os.path.exists(list_in_temp):
            os.remove(list_in_temp)
        summary = self.convert(windows_path(locked), "read-only-batch.png")
        self.assertIn("失败：1 个\r\n%s：%s" % (windows_path(voice), reason), summary)
        self.assertIn("全部失败的文件见 %s\\%s" % (self.windows_temp, FAILURE_LIST), summary)
        with open(list_in_temp, "rb") as f:
            self.assertEqual(f.read().decode("utf-8-sig"), "%s\t%s\r\n" % (windows_path(voice), reason))
        self.assertEqual(os.listdir(locked), ["a.silk"])

    def test_an_mp3_another_program_holds_is_named(self):
        voice = os.path.join(self.folder, "held.silk")
        shutil.copy(STREAM, voice)
        mp3 = self.make_file("held.mp3", b"ID3 played right now")
        self.hold_open(mp3, 60)

        text = self.convert(windows_path(voice), "file-in-use.png")
        self.assertTrue(text.startswith("转换失败：文件正被其他程序使用：" + windows_path(mp3)), text)
        with open(mp3, "rb") as f:
            self.assertEqual(f.read(), b"ID3 played right now")
        self.assertEqual(partial_files(self.temp, self.folder), [])

    def rival(self, *arguments, ready):
        """rival_process.exe at work beside the program, once it has printed `ready`."""
        if not os.path.isfile(RIVAL):
            self.skipTest("rival_process.exe not found at %r ($VELMORA_RIVAL_PROCESS)" % RIVAL)
        rival = subprocess.Popen([self.session.wine, RIVAL, *arguments], env=self.session.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(rival.wait)
        self.addCleanup(rival.stdout.close)
        self.addCleanup(rival.stdin.close)
        self.addCleanup(rival.kill)
        self.assertEqual(rival.stdout.read(len(ready)), ready.encode())
        return rival

    def failure_list(self):
        with open(os.path.join(self.folder, "Velmora-失败.txt"), "rb") as f:
            return f.read().decode("utf-8-sig")

    def test_a_voice_written_to_while_it_converts_keeps_no_mp3_and_converts_whole_next_time(self):
        voice = self.make_file("growing.silk", long_stream(6))  # two minutes: the decoder is long at work
        extra = os.path.join(WORK, "more packets")
        with open(extra, "wb") as f:
            f.write(long_stream(1)[len(MARKED_HEADER):])
        mp3 = os.path.join(self.folder, "growing.mp3")
        recorder = self.rival("grow", windows_path(voice), windows_path(extra), windows_path(mp3), ready="watching")

        summary = self.convert(windows_path(self.folder), "voice-changed-batch.png", seconds=300)
        # The change fell between the conversion's start and its end, whatever the machine's speed.
        self.assertEqual(recorder.stdout.read(), b"appended before the encoder started")
        reason = "语音文件在转换时被修改：" + windows_path(voice)
        self.assertIn("已转换：0 个", summary)
        self.assertIn("失败：1 个\r\n%s：%s" % (windows_path(voice), reason), summary)
        self.assertEqual(self.failure_list(), "%s\t%s\r\n" % (windows_path(voice), reason))
        self.assertEqual(self.mp3s(), [])
        self.assertEqual(partial_files(self.temp, self.folder), [])

        summary = self.convert(windows_path(self.folder), "voice-changed-next-batch.png", seconds=300)
        self.assertIn("已转换：1 个", summary)
        # All of it, the appended part too.
        reference = decoded_by_the_programs_decoder(self.session, PROGRAM_FOLDER, voice, os.path.join(WORK, "whole.pcm"))
        self.assertEqual(len(reference), 7 * 1001 * 480)  # seven times the stream's 1001 packets of 20 ms
        self.assertGreaterEqual(likeness(reference, mp3), LIKENESS_THRESHOLD)

    def test_a_voice_file_another_program_holds_is_a_failure_with_its_reason(self):
        held = os.path.join(self.folder, "held.silk")
        shutil.copy(STREAM, held)
        shutil.copy(STREAM, os.path.join(self.folder, "free.silk"))
        self.hold_open(held, 600)
        reason = "文件正被其他程序使用：" + windows_path(held)

        text = self.convert(windows_path(held), "held-voice-single.png")
        self.assertTrue(text.startswith("转换失败：" + reason), text)

        summary = self.convert(windows_path(self.folder), "held-voice-batch.png")
        self.assertIn("已转换：1 个", summary)
        self.assertIn("不是silk语音 0 个", summary)
        self.assertIn("失败：1 个\r\n%s：%s" % (windows_path(held), reason), summary)
        self.assertEqual(self.failure_list(), "%s\t%s\r\n" % (windows_path(held), reason))
        self.assertEqual(self.mp3s(), ["free.mp3"])

    def test_a_voice_another_velmora_converts_is_skipped_and_counted(self):
        for name in ("x.silk", "y.silk"):
            shutil.copy(STREAM, os.path.join(self.folder, name))
        voice = os.path.join(self.folder, "x.silk")
        other = self.rival("convert-elsewhere", windows_path(os.path.join(self.folder, "x.mp3")), ready="holding")
        others_partial_file = partial_files(self.folder)

        summary = self.convert(windows_path(self.folder), "converting-elsewhere-batch.png")
        self.assertIn("已转换：1 个\r\n已跳过：1 个（不是silk语音 0 个，MP3已存在 0 个，其他 Velmora 正在转换 1 个）"
                      "\r\n失败：0 个", summary)
        self.assertEqual(self.mp3s(), ["y.mp3"])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Velmora-失败.txt")))
        text = self.convert(windows_path(voice), "converting-elsewhere-single.png")
        self.assertTrue(text.startswith("其他 Velmora 正在转换这个文件：" + windows_path(voice)), text)
        self.assertEqual(partial_files(self.folder), others_partial_file)

        # The other program ended without its MP3: its partial file goes with it, and the next run converts.
        other.stdin.close()
        self.assertEqual(other.wait(), 0)
        self.assertEqual(partial_files(self.folder), [])
        summary = self.convert(windows_path(self.folder), "converting-elsewhere-ended.png")
        self.assertIn("已转换：1 个\r\n已跳过：1 个（不是silk语音 0 个，MP3已存在 1 个）", summary)
        self.assertEqual(self.mp3s(), ["x.mp3", "y.mp3"])

    def test_an_mp3_another_velmora_made_meanwhile_is_kept_and_counted(self):
        # One conversion at a time: x.silk starts only once a.silk's conversion has ended.
        self.app.close()
        self.app = Velmora(self.session, PROGRAM, PROBE, PROGRAM_FOLDER, launcher=("taskset", "-c", "0"))
        self.make_file("a.silk", long_stream(3))
        shutil.copy(STREAM, os.path.join(self.folder, "x.silk"))
        made_elsewhere = os.path.join(WORK, "an MP3 made elsewhere")
        with open(made_elsewhere, "wb") as f:
            f.write(b"ID3 made by another Velmora")
        x_mp3 = os.path.join(self.folder, "x.mp3")
        other = self.rival("grow", windows_path(x_mp3), windows_path(made_elsewhere),
                           windows_path(os.path.join(self.folder, "a.mp3")), ready="watching")

        summary = self.convert(windows_path(self.folder), "made-meanwhile-batch.png")
        self.assertEqual(other.stdout.read(), b"appended before the encoder started")
        self.assertIn("已转换：1 个\r\n已跳过：1 个（不是silk语音 0 个，MP3已存在 1 个）\r\n失败：0 个", summary)
        with open(x_mp3, "rb") as f:
            self.assertEqual(f.read(), b"ID3 made by another Velmora")

    def test_a_path_of_300_characters_converts_alone_and_in_a_batch(self):
        folder = self.folder
        while len(windows_path(folder)) < 260:
            folder = os.path.join(folder, "很长的文件夹名字 long folder name")
        voice = os.path.join(folder, "语" * (300 - len(windows_path(folder)) - len("\\.silk")) + ".silk")
        os.makedirs(folder)
        shutil.copy(STREAM, voice)
        self.assertEqual(len(windows_path(voice)), 300)

        self.assertEqual(self.app.probe_run("drop", windows_path(voice)).returncode, 0)
        self.app.wait_until(lambda: self.app.edit_text() == windows_path(voice), what="the dropped long path")
        text = self.convert(windows_path(voice), "long-path-single.png")
        self.assertTrue(text.startswith("转换完成"), text)
        mp3 = voice[:-len(".silk")] + ".mp3"
        self.assertGreater(os.path.getsize(mp3), 50000)
        os.remove(mp3)

        summary = self.convert(windows_path(self.folder), "long-path-batch.png")
        self.assertIn("已转换：1 个", summary)
        self.assertIn("失败：0 个", summary)
        self.assertGreater(os.path.getsize(mp3), 50000)

    def the_encoder_writes(self):
        """Whether a partial MP3 grows: the encoder has started and has seconds of work ahead. A tool Wine
        is still starting is not one to kill the program over: Wine can leave such a process hanging for
        good, which Windows, where a process starts at once, cannot."""
        def sizes():
            return {path: os.path.getsize(path) for path in partial_files(self.folder)}
        before = sizes()
        time.sleep(0.05)
        return own_tools_running() and any(before.get(path, size) < size for path, size in sizes().items())

    def test_a_killed_program_ends_its_tools_and_the_next_run_clears_what_it_left(self):
        content = long_stream(3)
        for i in range(6):
            self.make_file("v%d.silk" % i, content)
        self.app.text("set-edit", windows_path(self.folder))
        self.app.click("转换")
        self.app.wait_until(self.the_encoder_writes, seconds=120, what="the encoder to write its partial MP3")
        self.session.screenshot(os.path.join(SCREENSHOTS, "before-the-kill.png"))
        self.app.process.kill()  # SIGKILL, as Task Manager ends a program
        self.app.process.wait()
        self.app.wait_until(lambda: not own_tools_running(), seconds=20, what="the tools to end with the program")
        left = partial_files(self.temp, self.folder)
        self.assertNotEqual(left, [])

        # A day later: the next conversion into that folder removes them, and never counts them.
        for path in left:
            os.utime(path, (time.time() - 2 * DAY, time.time() - 2 * DAY))
        fresh = self.make_file("~velmora-999-1.part", b"a partial file of a run still going")
        for mp3 in glob.glob(os.path.join(self.folder, "*.mp3")):
            os.remove(mp3)
        self.app = Velmora(self.session, PROGRAM, PROBE, PROGRAM_FOLDER)
        summary = self.convert(windows_path(self.folder), "after-the-kill.png", seconds=600)
        self.assertIn("已转换：6 个", summary)
        self.assertIn("不是silk语音 0 个", summary)
        self.assertEqual(partial_files(self.temp, self.folder), [fresh])
        self.assertEqual(len(self.mp3s()), 6)
        self.assertTrue(all(re.fullmatch(r"v\d\.mp3", m) for m in self.mp3s()), self.mp3s())

    def test_a_program_killed_as_it_starts_a_tool_leaves_no_tool(self):
        self.make_file("v.silk", long_stream(1))
        self.addCleanup(end_own_tools)
        # The moment is short and the kill does not always land in it: a few attempts.
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                if attempt > 0:
                    self.app = Velmora(self.session, PROGRAM, PROBE, PROGRAM_FOLDER)
                for mp3 in glob.glob(os.path.join(self.folder, "*.mp3")):  # a late kill lets one through
                    os.remove(mp3)
                self.kill_as_the_decoder_starts()
                self.assertEqual(self.tools_left_behind(), [])
            end_own_tools()

    def kill_as_the_decoder_starts(self):
        self.app.text("set-edit", windows_path(self.folder))
        self.app.click("转换")
        deadline = time.time() + 60
        while not own_tools_running() and time.time() < deadline:
            time.sleep(0.005)
        self.app.process.kill()
        self.app.process.wait()

    def tools_left_behind(self):
        """The tools that still run 20 s after the kill. Wine, unlike Windows, can leave a process it was
        still making when its job ended hanging before it ever runs; only a tool that Wine has made can
        be one the program left behind."""
        def tools_made():
            return [line.decode(errors="replace") for line in own_tools().values() if started_by_wine(line)]
        deadline = time.time() + 20
        while tools_made() and time.time() < deadline:
            time.sleep(0.2)
        return tools_made()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])

#!/usr/bin/env python3
"""Names that no code page can spell, under Wine in the session's locale: the window's
texts and message boxes, and voice files converted from a folder named in Korean,
Vietnamese, German, emoji and Chinese by a typed path, through the dialog, by a drop
and as a batch, also with the program's folder, %TEMP% and %LOCALAPPDATA% under such
names. Each MP3 must appear under the right name with the voice's length, and nothing
may stay behind in %TEMP%.

usage: unicode_paths_test.py <velmora.exe> <window_probe.exe> <work folder> [unittest arguments]
Skips the conversions without the SILK reference material ($SILK_VECTORS). Screenshots
go to <work folder>/screenshots, named after the session's locale.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import wave

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velmora_gui import SessionTest, Velmora, windows_path  # noqa: E402

PROGRAM, PROBE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
VECTORS = os.environ.get("SILK_VECTORS", "")
STREAM = os.path.join(VECTORS, "vectors", "extra", "bitstream", "wechat_24k_20ms.silk")
LOCALE = os.environ.get("VELMORA_LOCALE", "zh_CN")
SCREENSHOTS = os.path.join(WORK, "screenshots")
# Korean, Vietnamese, German, emoji and Chinese: outside code pages 936 and 1252 alike.
VOICE_FOLDER = ("음성 메시지", "Straße Töne Tiếng 😀", "中文 录音")
TITLE = "系统提示" + " " * 9
MP3_RATE = 24000
TYPING_DELAY = 80  # ms between keys; see Velmora.type_keys


def decoded_seconds(mp3):
    """The MP3's length as the native LAME decodes it."""
    wav = mp3 + ".wav"
    subprocess.run(["lame", "--quiet", "--decode", mp3, wav], check=True, timeout=60)
    with wave.open(wav) as decoded:
        seconds = decoded.getnframes() / decoded.getframerate()
    os.remove(wav)
    return seconds


class unicode_paths(SessionTest):
    work = WORK

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        os.makedirs(WORK, exist_ok=True)
        cls.voice_seconds = None
        if os.path.isfile(STREAM):
            # The voice's own length: the decoder tool alone, on a plain name.
            pcm = os.path.join(WORK, "reference.pcm")
            decoder = os.path.join(os.path.dirname(PROGRAM), "decoder_tool", "z3oro.exe")
            cls.session.run(decoder, windows_path(STREAM), windows_path(pcm))
            cls.voice_seconds = os.path.getsize(pcm) / 2 / MP3_RATE

    def setUp(self):
        self.top = os.path.join(WORK, VOICE_FOLDER[0])
        shutil.rmtree(self.top, ignore_errors=True)
        self.folder = os.path.join(WORK, *VOICE_FOLDER)
        os.makedirs(self.folder)
        self.temp = self.registry_folder("HKCU\\Environment", ("TEMP", "TMP"), "Temp 임시 ơ 😀")
        self.leftovers_before = self.temporary_files()

    def registry_folder(self, key, names, folder_name):
        """Points the variables of this registry key at a new folder of that name for this test."""
        folder = os.path.join(WORK, folder_name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in names:
            before = self.session.run("reg", "query", key, "/v", name)
            self.session.run("reg", "add", key, "/v", name, "/d", windows_path(folder), "/f")
            old = re.search(r"(REG_\w+)\s+(.*\S)", before.stdout.decode("latin-1")) if before.returncode == 0 else None
            if old:
                self.addCleanup(self.session.run, "reg", "add", key, "/v", name, "/t", old[1], "/d", old[2], "/f")
            else:
                self.addCleanup(self.session.run, "reg", "delete", key, "/v", name, "/f")
        return folder

    def start_program(self, folder_name="程序 Programm ơ 😀"):
        self.app = Velmora(self.session, PROGRAM, PROBE, os.path.join(WORK, folder_name))
        self.addCleanup(self.app.close)
        return self.app

    def temporary_files(self):
        return sorted(os.listdir(self.temp))

    def put_voice(self, name, folder=None):
        path = os.path.join(folder or self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copy(STREAM, path)
        return path

    def finish(self, screenshot=None):
        self.app.wait_for_message_box(seconds=180)
        if screenshot:
            time.sleep(0.5)
            self.session.screenshot(os.path.join(SCREENSHOTS, "%s-%s" % (LOCALE, screenshot)))
        title, text = self.app.text("message-title"), self.app.text("message-text")
        self.app.text("close-dialog")
        self.assertEqual(title, TITLE)
        return text

    def assert_converted(self, voice, text):
        self.assertTrue(text.startswith("转换完成"), text)
        self.assert_mp3(os.path.splitext(voice)[0] + ".mp3")
        self.assertEqual(self.temporary_files(), self.leftovers_before)

    def assert_mp3(self, mp3):
        self.assertTrue(os.path.isfile(mp3), "%s is missing; the folder holds %s" % (mp3, os.listdir(
            os.path.dirname(mp3))))
        self.assertAlmostEqual(decoded_seconds(mp3), self.voice_seconds, delta=self.voice_seconds * 0.02 + 0.1)

    def test_the_window_and_its_message_boxes_show_their_own_characters(self):
        app = self.start_program()
        app.wait_until(lambda: app.text("caption") == "Velmora", what="the window")
        self.session.screenshot(os.path.join(SCREENSHOTS, "%s-window.png" % LOCALE))
        app.click("转换")
        app.wait_for_message_box(seconds=20)
        self.assertEqual(app.text("message-title"), TITLE)
        self.assertTrue(app.text("message-text").startswith("请添加silk语音文件     【"))
        app.text("close-dialog")

    @unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
    def test_a_typed_path_converts(self):
        voice = self.put_voice("语音 ơư ß 😀.silk")
        app = self.start_program()
        app.type_into_edit_box(windows_path(voice), delay=TYPING_DELAY, tries=5)
        app.click("转换")
        self.assert_converted(voice, self.finish(screenshot="conversion-done.png"))

    @unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
    def test_a_path_chosen_in_the_dialog_converts(self):
        voice = self.put_voice("다이얼로그.silk")
        app = self.start_program()
        app.click("选择")
        self.assertEqual(app.probe_run("dialog-choose", windows_path(voice)).returncode, 0)
        app.wait_until(lambda: app.edit_text() == windows_path(voice), what="the chosen path")
        app.click("转换")
        self.assert_converted(voice, self.finish())

    @unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
    def test_a_dropped_file_converts_and_a_voice_file_named_mp3_keeps_its_voice(self):
        voice = self.put_voice("拖放 Straße.mp3")
        with open(voice, "rb") as f:
            content = f.read()
        app = self.start_program()
        self.assertEqual(app.probe_run("drop", windows_path(voice)).returncode, 0)
        app.wait_until(lambda: app.edit_text() == windows_path(voice), what="the dropped path")
        app.click("转换")
        self.assertTrue(self.finish().startswith("转换完成"))
        with open(voice, "rb") as f:
            self.assertEqual(f.read(), content, "the voice file was replaced")
        self.assert_mp3(voice + ".mp3")

    @unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
    def test_a_folder_converts_as_a_batch(self):
        voices = [self.put_voice(name) for name in ("a 음성.silk", "😀 ơư.silk", os.path.join("子 ß", "b.silk"))]
        locked = os.path.join(self.folder, "🔒 锁定")
        failing = self.put_voice("c.silk", locked)
        if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is needed to make a folder where no MP3 can be written")
        self.addCleanup(subprocess.run, ["chattr", "-i", locked])
        app = self.start_program()
        app.type_into_edit_box(windows_path(self.top), delay=TYPING_DELAY, tries=5)
        app.click("转换")
        summary = self.finish(screenshot="batch-summary.png")
        self.assertIn("已转换：3 个", summary)
        self.assertIn("失败：1 个", summary)
        for voice in voices:
            self.assert_mp3(os.path.splitext(voice)[0] + ".mp3")
        with open(os.path.join(self.top, "Velmora-失败.txt"), "rb") as f:
            listed = f.read()
        self.assertTrue(listed.startswith(b"\xef\xbb\xbf"), listed[:8])
        self.assertEqual(listed.decode("utf-8-sig").split("\t")[0], windows_path(failing))
        self.assertEqual(self.temporary_files(), self.leftovers_before)

    @unittest.skipUnless(os.path.isfile(STREAM), "SILK reference vectors not found at %s" % VECTORS)
    def test_tools_go_to_a_local_application_folder_of_such_a_name_when_the_program_folder_refuses(self):
        local = self.registry_folder("HKCU\\Volatile Environment", ("LOCALAPPDATA",), "Local 로컬 ơ 😀")
        program = os.path.join(WORK, "只读 Programm 😀")
        shutil.rmtree(program, ignore_errors=True)
        os.makedirs(program)
        shutil.copy(PROGRAM, os.path.join(program, "velmora.exe"))
        if subprocess.run(["chattr", "+i", program], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is needed to make a program folder that takes no tools")
        self.addCleanup(subprocess.run, ["chattr", "-i", program])
        voice = self.put_voice("本地.silk")
        app = self.start_program(os.path.basename(program))
        app.type_into_edit_box(windows_path(voice), delay=TYPING_DELAY, tries=5)
        app.click("转换")
        self.assert_converted(voice, self.finish())
        tools = os.path.join(local, "Velmora", "tools")
        self.assertEqual(sorted(os.listdir(tools)), ["LAME-LICENSE.txt", "v3vid.exe", "z3oro.exe"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])

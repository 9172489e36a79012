#!/usr/bin/env python3
"""Screenshots of the skinned program under Wine and Xvfb, and pixel checks on them:
the main window, the open-file dialog of "选择", the completion message box, and
the system menu with the about box it opens (the information icon: nothing failed).

usage: visual_style_screens_test.py <velmora.exe> <window_probe.exe> <work folder>
                                    <screenshot folder> <version> [unittest arguments]
<version> is the project's, which the about box must show from the version block.
The completion message box needs a voice file from $SILK_VECTORS; that check skips
without it.
"""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velmora_gui import BUTTON_OUTLINE, FIELD_FRAME, Picture, SessionTest, Velmora, windows_path  # noqa: E402

PROGRAM, PROBE, WORK, SCREENSHOTS = (os.path.abspath(a) for a in sys.argv[1:5])
VERSION = sys.argv[5]
STREAM = os.path.join(os.environ.get("SILK_VECTORS", ""), "vectors", "extra", "bitstream", "wechat_24k_20ms.silk")


class skinned_program(SessionTest):
    work = WORK

    def setUp(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        self.app = Velmora(self.session, PROGRAM, PROBE, os.path.join(WORK, "program folder"))
        self.addCleanup(self.app.close)

    def window_geometry(self, title_pattern):
        """(width, height, left, top) of the visible X window whose title matches."""
        ids = []
        for _ in range(50):
            ids = self.session.xdotool("search", "--onlyvisible", "--name", title_pattern).stdout.split()
            if ids:
                break
            time.sleep(0.2)
        self.assertTrue(ids, "no window titled %s" % title_pattern)
        shape = {}
        for line in self.session.xdotool("getwindowgeometry", "--shell", ids[-1]).stdout.split():
            name, _, value = line.partition("=")
            shape[name] = int(value) if value.isdigit() else value
        return shape["WIDTH"], shape["HEIGHT"], shape["X"], shape["Y"]

    def shot(self, name, title_pattern):
        time.sleep(0.5)  # let the last paint reach the display
        path = os.path.join(SCREENSHOTS, name)
        self.session.screenshot(path)
        return Picture(path, self.window_geometry(title_pattern))

    def shot_of_buttons(self, name, title_pattern, length):
        """A screenshot once push button outlines of that length show, or the last one after about
        ten seconds: on a busy machine a new window may still be painting its controls."""
        for _ in range(20):
            picture = self.shot(name, title_pattern)
            if picture.runs(BUTTON_OUTLINE, length):
                break
        return picture

    def assert_two_button_outlines(self, picture):
        # 71-pixel buttons: a 1-pixel frame, then the outline with rounded corners.
        starts = sorted({x for x, _ in picture.runs(BUTTON_OUTLINE, 65)})
        self.assertTrue(any(b - a == 330 - 254 for a in starts for b in starts), starts)

    def test_main_window_buttons_and_path_field_wear_scheme_two(self):
        picture = self.shot("main_window.png", "^Velmora$")
        self.assert_two_button_outlines(picture)
        frame_runs = picture.runs(FIELD_FRAME, 200)  # the 204-pixel path field
        self.assertGreaterEqual(len(frame_runs), 2, "top and bottom edge of the path field")
        self.assertEqual(len({x for x, _ in frame_runs}), 1)

    def test_open_file_dialog_buttons_wear_the_skin(self):
        self.app.click("选择")
        self.app.text("dialog-file-name")  # waits for the dialog
        picture = self.shot_of_buttons("open_file_dialog.png", "^打开$", 40)
        self.assertTrue(picture.runs(BUTTON_OUTLINE, 40), "no push button outline in the dialog")
        self.assertTrue(picture.runs(FIELD_FRAME, 100), "no field frame in the dialog")
        self.app.text("close-dialog")

    @unittest.skipUnless(os.path.exists(STREAM), "no SILK reference vectors (set SILK_VECTORS)")
    def test_completion_message_box_button_wears_the_skin(self):
        folder = os.path.join(WORK, "voice folder")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        voice = os.path.join(folder, "msg.silk")
        shutil.copy(STREAM, voice)
        self.app.type_into_edit_box(windows_path(voice))
        self.app.click("转换")
        self.app.wait_for_message_box(120)
        picture = self.shot_of_buttons("completion_message_box.png", "^系统提示", 40)
        self.assertTrue(picture.runs(BUTTON_OUTLINE, 40), "no push button outline in the message box")
        self.app.text("close-dialog")

    def test_about_box_from_the_system_menu_names_version_and_licences(self):
        self.app.focus_window("Velmora")
        self.app.key("alt+space")
        time.sleep(0.5)
        self.session.screenshot(os.path.join(SCREENSHOTS, "system_menu.png"))
        self.app.key("Up", "Return")  # the last entry
        self.app.wait_for_message_box(20)
        text = self.app.text("message-text")
        picture = self.shot_of_buttons("about_box.png", "^系统提示 {9}$", 40)  # the program's usual title
        self.assertTrue(picture.runs(BUTTON_OUTLINE, 40), "no push button outline in the about box")
        icon = self.app.message_icon(os.path.join(SCREENSHOTS, "about_box_icon.png"))
        self.app.text("close-dialog")
        self.assertEqual(icon, "information")
        self.assertTrue(text.startswith("Velmora %s\r\n" % VERSION), text)
        for part in ("SILK", "AMR", "MIT", "LAME", "GNU LGPL", "opencore-amr", "Apache-2.0", "LICENSES",
                     "LAME-LICENSE.txt", "https://sources.debian.org/src/lame/"):
            self.assertIn(part, text)
        self.assertTrue(text.endswith("】"), text)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])

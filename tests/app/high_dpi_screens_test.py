#!/usr/bin/env python3
"""Screenshots of the program at a display scale above 100 % (the session's DPI,
$VELMORA_DPI), with pixel checks that the skin grew with it: the main window and
the about box it opens from the system menu.

usage: high_dpi_screens_test.py <velmora.exe> <window_probe.exe> <work folder>
                                <screenshot folder> [unittest arguments]
The screenshots are kept as <screenshot folder>/<locale>-<dpi>dpi-*.png.
"""
import os
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velmora_gui import BUTTON_OUTLINE, Picture, SessionTest, Velmora  # noqa: E402

PROGRAM, PROBE, WORK, SCREENSHOTS = (os.path.abspath(a) for a in sys.argv[1:5])
DPI = int(os.environ.get("VELMORA_DPI", "96"))
LOCALE = os.environ.get("VELMORA_LOCALE", "zh_CN")


def at_dpi(length):
    return (length * DPI + 48) // 96


class scaled_program(SessionTest):
    work = WORK

    def setUp(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        self.app = Velmora(self.session, PROGRAM, PROBE, os.path.join(WORK, "program folder"))
        self.addCleanup(self.app.close)

    def shot(self, name, title_pattern):
        """The window's part of a screenshot, once its push buttons show their outline."""
        path = os.path.join(SCREENSHOTS, "%s-%ddpi-%s" % (LOCALE, DPI, name))
        for _ in range(20):
            time.sleep(0.5)  # let the last paint reach the display
            self.session.screenshot(path)
            window = self.session.xdotool("search", "--onlyvisible", "--name", title_pattern).stdout.split()
            if not window:
                continue
            shape = dict(line.split("=") for line in
                         self.session.xdotool("getwindowgeometry", "--shell", window[-1]).stdout.split())
            picture = Picture(path, tuple(int(shape[k]) for k in ("WIDTH", "HEIGHT", "X", "Y")))
            if picture.runs(BUTTON_OUTLINE, at_dpi(40)):
                return picture
        self.fail("no push button outline in %s" % name)

    def test_main_window_wears_the_skin_at_the_scale(self):
        picture = self.shot("main_window.png", "^Velmora$")
        # The 71-pixel buttons' outlines, as wide as a line at this scale, less the rounded corners.
        outline_rows = {y for x, y in picture.runs(BUTTON_OUTLINE, at_dpi(71) - 2 * at_dpi(3))}
        self.assertGreaterEqual(len(outline_rows), 2 * at_dpi(1), "the buttons' top and bottom lines")
        # The check box's 13-pixel mark, outlined in the same colour.
        mark_runs = [(x, y) for x, y in picture.runs(BUTTON_OUTLINE, at_dpi(13) - 1)
                     if x < picture.width // 3]
        self.assertTrue(mark_runs, "no check box mark of the scaled size")
        self.assertLessEqual(max(len({x for x, _ in mark_runs}), 1), 1)

    def test_about_box_wears_the_skin_at_the_scale(self):
        self.app.focus_window("Velmora")
        self.app.key("alt+space")
        time.sleep(0.5)
        self.app.key("Up", "Return")  # the last entry of the system menu
        self.app.wait_for_message_box(20)
        self.shot("about_box.png", "^系统提示 {9}$")
        self.app.text("close-dialog")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])

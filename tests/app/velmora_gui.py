"""Drives velmora.exe under Wine in a test session: starts it from a folder of its
own, looks at its window through window_probe.exe and types with xdotool.

Used by the window tests of this folder and of tests/conversion.
"""
import colorsys
import filecmp
import os
import shlex
import shutil
import subprocess
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The SILK reference streams the conversion tests convert; absent without the vectors.
VECTORS = os.environ.get("SILK_VECTORS", "")
STREAMS = os.path.join(VECTORS, "vectors", "extra", "bitstream")
SESSION = os.path.join(HERE, "..", "wine", "session")


def long_stream(stream, repeats):
    """A WeChat SILK stream with its packets repeated: a voice message that many times as long."""
    marked_header = b"\x02#!SILK_V3"
    with open(os.path.join(STREAMS, stream), "rb") as f:
        content = f.read()
    assert content.startswith(marked_header), stream
    return marked_header + content[len(marked_header):] * repeats


def windows_path(path):
    """The path under Wine's drive Z:, which is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Session:
    """A Wine prefix and an X display for one test script; start=False joins one
    that runs already. arch (win32, win64) and locale (zh_CN, en_US) choose the
    prefix a new session makes; by default $VELMORA_WINE_ARCH and $VELMORA_LOCALE."""

    def __init__(self, folder, start=True, arch=None, locale=None):
        self.folder = folder
        if start:
            display = os.environ.get("VELMORA_DISPLAY")  # a display of one's own instead of a new Xvfb
            settings = dict(os.environ)
            if arch:
                settings["VELMORA_WINE_ARCH"] = arch
            if locale:
                settings["VELMORA_LOCALE"] = locale
            subprocess.run([SESSION, "start", folder] + (["--display", display] if display else []), check=True,
                           stdout=subprocess.DEVNULL, env=settings)
        env_line = subprocess.run([SESSION, "env", folder], check=True, capture_output=True, text=True).stdout
        self.env = dict(os.environ)
        for assignment in shlex.split(env_line.replace("export ", "", 1)):
            name, _, value = assignment.partition("=")
            self.env[name] = value
        # The session's loader: 32-bit or 64-bit, as the session was made.
        self.wine = self.env["VELMORA_WINE_LOADER"]

    def stop(self):
        subprocess.run([SESSION, "stop", self.folder], stdout=subprocess.DEVNULL)

    def run(self, *arguments, timeout=60):
        return subprocess.run([self.wine, *arguments], env=self.env, capture_output=True, timeout=timeout)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True, timeout=30)

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True, timeout=30)


class SessionTest(unittest.TestCase):
    """Tests that share one session: the test run's own ($VELMORA_WINE_SESSION), or
    else one of their own in the folder `work` names."""

    work = None

    @classmethod
    def setUpClass(cls):
        shared = os.environ.get("VELMORA_WINE_SESSION")
        cls.session = Session(shared, start=False) if shared else Session(os.path.join(cls.work, "session"))
        cls.owns_session = not shared

    @classmethod
    def tearDownClass(cls):
        if cls.owns_session:
            cls.session.stop()


class Velmora:
    """One running copy of the program, in a folder of its own (it puts its tools there);
    launcher is a command to start it with, such as taskset; arguments go on its command line."""

    def __init__(self, session, program, probe, folder, launcher=(), arguments=()):
        self.session = session
        self.probe = probe
        os.makedirs(folder, exist_ok=True)
        self.program = os.path.join(folder, "velmora.exe")
        if not os.path.isfile(self.program) or not filecmp.cmp(program, self.program, shallow=False):
            shutil.copy(program, self.program)  # a folder made read-only already holds it
        self.process = subprocess.Popen([*launcher, session.wine, self.program, *arguments], env=session.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.probe_run("caption").returncode != 0:
            raise RuntimeError("the window of velmora.exe did not appear")

    def probe_run(self, *arguments):
        return self.session.run(self.probe, *arguments)

    def text(self, *arguments):
        """What the probe prints (UTF-8, whatever the system's code page)."""
        result = self.probe_run(*arguments)
        if result.returncode != 0:
            raise AssertionError("window_probe %s failed (%d)" % (" ".join(arguments), result.returncode))
        return result.stdout.decode("utf-8")

    def edit_text(self):
        return self.text("edit-text")

    def click(self, caption):
        self.text("click", caption)

    def type_into_edit_box(self, text, delay=15, tries=1):
        """Types text over the edit box's content; with tries above 1, mends it as a
        person would when a key got lost or doubled on the way (see type_keys): the
        characters after the part typed right are rubbed out and typed again."""
        self.focus_window("Velmora")
        self.text("focus-edit")
        self.key("End", "shift+Home")
        self.type_keys(text, delay)
        for attempt in range(1, tries + 1):
            try:
                self.wait_until(lambda: self.edit_text() == text, seconds=20 if attempt == tries else 5,
                                what="the typed text %r" % text)
                return
            except AssertionError:
                if attempt == tries:
                    raise
            shown = self.edit_text()
            typed_right = len(os.path.commonprefix([shown, text]))
            self.focus_window("Velmora")
            self.text("focus-edit")
            self.key("ctrl+End")
            # The box counts UTF-16 units; rubbing out one too many only makes the next mend longer.
            units = len(shown[typed_right:].encode("utf-16-le")) // 2
            if units:
                self.session.xdotool("key", "--delay", "20", "--repeat", str(units), "BackSpace")
            self.type_keys(text[typed_right:], delay)

    def wait_for_message_box(self, seconds):
        self.wait_until(lambda: self.probe_run("message-text", "--no-wait").returncode == 0, seconds=seconds,
                        what="the message box")

    def message_icon(self, screenshot, seconds=10):
        """Which of the system's icons the message box shows, told apart as a user tells them: "stop" (red),
        "warning" (yellow to orange) or "information" (blue), by the hue most of the icon's strong colours
        have. The screenshot it is read from is kept at that path. None when no icon shows in time: a box
        just opened may still be painting."""
        left, top, width, height = (int(n) for n in self.text("message-icon-rect").split())
        crop = ["-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage", "-depth", "8", "rgb:-"]
        deadline = time.time() + seconds
        while True:
            self.session.screenshot(screenshot)
            pixels = subprocess.run(["convert", screenshot, *crop], check=True, capture_output=True).stdout
            counts = {"stop": 0, "warning": 0, "information": 0}
            for at in range(0, len(pixels) - 2, 3):
                hue, saturation, value = colorsys.rgb_to_hsv(*(byte / 255 for byte in pixels[at:at + 3]))
                if saturation < 0.5 or value < 0.35:
                    continue
                degrees = hue * 360
                if degrees < 12 or degrees > 340:
                    counts["stop"] += 1
                elif 15 < degrees < 70:
                    counts["warning"] += 1
                elif 180 < degrees < 260:
                    counts["information"] += 1
            icon = max(counts, key=counts.get)
            if counts[icon] > width * height // 10:
                return icon
            if time.time() > deadline:
                return None
            time.sleep(0.2)

    def focus_window(self, name):
        """Gives the X keyboard focus to the top-level window of that title."""
        found = ""
        for _ in range(100):
            found = self.session.xdotool("search", "--onlyvisible", "--name", "^%s$" % name).stdout.split()
            if found:
                break
            time.sleep(0.1)
        if not found:
            raise AssertionError("no window named %s" % name)
        self.session.xdotool("windowfocus", "--sync", found[-1])
        return found[-1]

    def type_keys(self, text, delay=15):
        """Types text; characters without a key of their own need more time (delay in ms),
        since xdotool lends them a key and Wine has to see that mapping first. Even so,
        such a character is now and then lost under load."""
        self.session.xdotool("type", "--delay", str(delay), text)

    def key(self, *keys):
        self.session.xdotool("key", "--delay", "50", *keys)

    def wait_until(self, condition, seconds=20, what="condition"):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return
            time.sleep(0.2)
        try:
            shown = "the edit box holds %r" % self.edit_text()
        except AssertionError:
            shown = "the window is gone"
        raise AssertionError("timed out waiting for %s (%s)" % (what, shown))

    def close(self):
        if self.process.poll() is None:
            self.probe_run("close")
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


# The skin's scheme-2 colours, as screenshots show them.
FIELD_FRAME = (164, 185, 127)
BUTTON_OUTLINE = (55, 98, 6)


class Picture:
    """The pixels of a screenshot, or of a window's part of it."""

    def __init__(self, path, crop=None):
        arguments = ["convert", path]
        if crop:
            arguments += ["-crop", "%dx%d+%d+%d" % crop, "+repage"]
        data = subprocess.run(arguments + ["-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        fields = data.split(maxsplit=4)  # P6, width, height, maximum, pixels
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]

    def rgb(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def runs(self, colour, length):
        """(x, y) of every horizontal run of at least `length` pixels of that colour."""
        found = []
        for y in range(self.height):
            run = 0
            for x in range(self.width + 1):
                if x < self.width and self.rgb(x, y) == colour:
                    run += 1
                    continue
                if run >= length:
                    found.append((x - run, y))
                run = 0
        return found


class ConversionTest(SessionTest):
    """Tests of conversions in one session: each starts the program afresh beside an
    empty folder `voices` (under `work`), self.root; cls.temp holds the prefix's
    temporary folders."""

    program = probe = voices = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.temp = os.path.join(cls.session.env["WINEPREFIX"], "drive_c", "users")

    def setUp(self):
        self.root = os.path.join(self.work, self.voices)
        shutil.rmtree(self.root, ignore_errors=True)
        self.app = Velmora(self.session, self.program, self.probe, os.path.join(self.work, "program"))
        self.addCleanup(self.app.close)

#!/usr/bin/env python3
"""The release archive as a user gets it: scripts/package makes it from this tree,
it is unpacked into an empty folder, and the velmora.exe in there converts a
voice file into an MP3 that sounds like it, writing its tools and LAME's licence
beside itself.

usage: release_wine_test.py <repository> <tree folder> <version> <window_probe.exe> <work folder>
                            [unittest arguments]
The SILK reference material is found through $SILK_VECTORS; skips without it.
"""
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listening import LIKENESS_THRESHOLD, decoded_by_the_programs_decoder, likeness  # noqa: E402
from velmora_gui import SessionTest, Velmora, windows_path  # noqa: E402

REPOSITORY, TREE = (os.path.abspath(a) for a in sys.argv[1:3])
VERSION = sys.argv[3]
PROBE, WORK = (os.path.abspath(a) for a in sys.argv[4:6])
STREAM = os.path.join(os.environ.get("SILK_VECTORS", ""), "vectors", "extra", "bitstream", "wechat_24k_20ms.silk")


@unittest.skipUnless(os.path.exists(STREAM), "no SILK reference vectors (set SILK_VECTORS)")
class unpacked_release(SessionTest):
    work = WORK

    def setUp(self):
        for stale in ("dist", "unpacked", "voice"):
            shutil.rmtree(os.path.join(WORK, stale), ignore_errors=True)
        dist = os.path.join(WORK, "dist")
        environment = dict(os.environ, VELMORA_BUILD=os.path.dirname(TREE))
        subprocess.run([os.path.join(REPOSITORY, "scripts", "package"), os.path.basename(TREE), "--no-build",
                        "--dist", dist], check=True, env=environment, stdout=subprocess.DEVNULL)
        self.unpacked = os.path.join(WORK, "unpacked")
        name = "velmora-%s-%s" % (VERSION, os.path.basename(TREE))
        with zipfile.ZipFile(os.path.join(dist, name + ".zip")) as archive:
            archive.extractall(self.unpacked)
        self.program_folder = os.path.join(self.unpacked, name)
        self.voice = os.path.join(WORK, "voice", "msg.silk")
        os.makedirs(os.path.dirname(self.voice))
        shutil.copy(STREAM, self.voice)

    def test_velmora_exe_from_the_unpacked_archive_converts_a_voice_file(self):
        app = Velmora(self.session, os.path.join(self.program_folder, "velmora.exe"), PROBE, self.program_folder)
        self.addCleanup(app.close)
        app.type_into_edit_box(windows_path(self.voice))
        app.click("转换")
        app.wait_for_message_box(120)
        text = app.text("message-text")
        app.text("close-dialog")
        self.assertTrue(text.startswith("转换完成"), text)

        mp3 = os.path.join(os.path.dirname(self.voice), "msg.mp3")
        reference = decoded_by_the_programs_decoder(self.session, self.program_folder, self.voice,
                                                    os.path.join(WORK, "reference.pcm"))
        self.assertGreaterEqual(likeness(reference, mp3), LIKENESS_THRESHOLD)
        for written in ("z3oro.exe", "v3vid.exe"):
            self.assertTrue(os.path.isfile(os.path.join(self.program_folder, written)), written)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])

#!/usr/bin/env python3
"""AMR-NB and AMR-WB files through the decoder tool z3oro, made at test time from espeak-ng speech.

usage: amr_test.py <decoder command> <reference command> [unittest arguments, e.g. a class name]
The commands are the tool z3oro and the test-only reference decoder amr_reference, each an
executable or a command prefix such as "wine-run-zh_CN z3oro.exe".
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
import amr_files  # noqa: E402
from amr_files import NARROW, NO_DATA, WIDE  # noqa: E402

TOOL, REFERENCE = (shlex.split(command) for command in sys.argv[1:3])
SPEECH_LOST = 0x74  # wide band frame type 14
RESERVED = {NARROW: 12 << 3 | 4, WIDE: 10 << 3 | 4}


class AmrTest(unittest.TestCase):
    speech = {}

    @classmethod
    def speech_file(cls, magic, mode, dtx=False):
        key = (magic, mode, dtx)
        if key not in cls.speech:
            cls.speech[key] = amr_files.encode(magic, amr_files.speech(amr_files.RATE[magic]), mode, dtx)
        return cls.speech[key]

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="z3oro-amr-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def decode(self, data, *settings):
        """Runs the tool on data; gives its result and the PCM it wrote (None without a file)."""
        source, pcm = self.put("in.amr", data), self.path("out.pcm")
        if os.path.exists(pcm):
            os.remove(pcm)
        run = subprocess.run([*TOOL, source, pcm, *settings], capture_output=True, timeout=120)
        written = open(pcm, "rb").read() if os.path.exists(pcm) else None
        # Windows writes a line feed as CR LF.
        run.stdout = run.stdout.replace(b"\r\n", b"\n")
        return run, written

    def reference(self, data, rate=24000):
        source, pcm = self.put("reference.amr", data), self.path("reference.pcm")
        subprocess.run([*REFERENCE, source, str(rate), pcm], check=True, timeout=120)
        return open(pcm, "rb").read()


class AmrDecodingTests(AmrTest):
    def test_speech_of_both_bands_at_several_modes_matches_the_reference_bit_for_bit(self):
        cases = [(NARROW, 0, False, 24000), (NARROW, 4, False, 24000), (NARROW, 7, True, 24000),
                 (NARROW, 2, False, 8000), (NARROW, 7, False, 44100),
                 (WIDE, 0, False, 24000), (WIDE, 8, True, 24000), (WIDE, 2, False, 16000), (WIDE, 4, False, 48000)]
        for magic, mode, dtx, rate in cases:
            with self.subTest(band=magic.strip(), mode=mode, dtx=dtx, rate=rate):
                data = self.speech_file(magic, mode, dtx)
                frames = amr_files.frames(data)
                if dtx:  # comfort noise and empty frames are part of the stream
                    self.assertTrue({8 if magic == NARROW else 9, 15} <= {kind for kind, _ in frames})
                run, pcm = self.decode(data, "-Fs_API", str(rate))
                self.assertEqual(run.returncode, 0, run.stdout)
                self.assertEqual(len(pcm), len(frames) * rate // 50 * 2)
                self.assertEqual(pcm, self.reference(data, rate))

    def test_run_header_progress_and_statistics_keep_their_forms_and_count_frames(self):
        data = self.speech_file(NARROW, 7)
        count = len(amr_files.frames(data))
        run, _ = self.decode(data)
        stdout = run.stdout.decode()
        self.assertRegex(stdout, "\\A" + re.escape(
            "********** Silk Decoder (Fixed Point) v 1.0.9 ********************\n"
            "********** Compiled for ") + r"(32|64)" + re.escape(
            " bit cpu *******************************\n"
            "Input:                       %s\nOutput:                      %s\n"
            % (self.path("in.amr"), self.path("out.pcm"))))
        self.assertIn("\nFile length:                 %.3f s" % (count * 0.02), stdout)
        self.assertTrue(run.stderr.decode().endswith("\rPackets decoded:             %d" % count))

        quiet, _ = self.decode(data, "-quiet")
        self.assertRegex(quiet.stdout.decode(), r"\A\d+\.\d{3} \d+\.\d{3} %d\n\Z" % count)
        self.assertEqual(quiet.stderr, b"")

    def test_loss_has_no_meaning_for_amr_and_says_so(self):
        data = self.speech_file(WIDE, 2)
        _, plain = self.decode(data, "-quiet")
        run, lossy = self.decode(data, "-quiet", "-loss", "50")
        self.assertIn("-loss has no meaning for AMR files: decoding without loss\n", run.stdout.decode())
        self.assertEqual(lossy, plain)


class DamagedAmrTests(AmrTest):
    def test_frames_without_speech_give_20_ms_each_and_no_voice_is_an_error(self):
        speech_then_silence = self.speech_file(NARROW, 7)[len(NARROW):][:64] + bytes([NO_DATA]) * 48
        for magic, frames, voiced in [(NARROW, bytes([NO_DATA]) * 50, False),
                                      (WIDE, bytes([NO_DATA, SPEECH_LOST]) * 25, False),
                                      (NARROW, speech_then_silence, True)]:
            with self.subTest(band=magic.strip(), first=frames[0]):
                run, pcm = self.decode(magic.encode() + frames, "-quiet")
                count = len(amr_files.frames(magic.encode() + frames))
                self.assertEqual(len(pcm), count * 480 * 2)
                if voiced:
                    self.assertEqual(run.returncode, 0)
                    self.assertTrue(run.stdout.decode().endswith(" %d\n" % count), run.stdout)
                else:
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn("\nError: no voice packet in input file ", run.stdout.decode())

    def test_a_file_without_one_intact_speech_or_sid_frame_is_no_voice(self):
        for magic, mode, sid in [(NARROW, 7, 8), (WIDE, 8, 9)]:
            speech = [frame for _, frame in amr_files.frames(self.speech_file(magic, mode))][20:26]
            damaged = [bytes([frame[0] & ~0x04]) + frame[1:] for frame in speech]  # quality bit cleared
            comfort_noise = next(frame for kind, frame in amr_files.frames(self.speech_file(magic, mode, True))
                                 if kind == sid)
            empty = bytes([NO_DATA, SPEECH_LOST if magic == WIDE else NO_DATA])
            cases = [("magic alone", b"", False),
                     ("every quality bit cleared", b"".join(damaged), False),
                     ("the file ends inside the first frame", speech[0][:5], False),
                     ("empty frames only", empty * 3, False),
                     ("damaged, empty and cut frames", b"".join(damaged[:3]) + empty + speech[3][:-1], False),
                     ("one intact speech frame", b"".join(damaged[:3]) + speech[3] + damaged[4] + speech[5][:-1],
                      True),
                     ("one intact SID frame", empty + comfort_noise + bytes([comfort_noise[0] & ~0x04]) + empty,
                      True)]
            for name, frames, voiced in cases:
                with self.subTest(band=magic.strip(), case=name):
                    data = magic.encode() + frames
                    count = len(amr_files.frames(data))
                    run, pcm = self.decode(data, "-quiet")
                    # What was decoded stays, as a SILK file without voice leaves it; the window removes it.
                    self.assertEqual(len(pcm), count * 480 * 2)
                    if voiced:
                        self.assertEqual(run.returncode, 0, run.stdout)
                        self.assertTrue(run.stdout.decode().endswith(" %d\n" % count), run.stdout)
                    else:
                        self.assertEqual((run.returncode, run.stdout.decode()),
                                         (1, "\nError: no voice packet in input file %s\n" % self.path("in.amr")))

    def test_a_truncated_last_frame_is_concealed_in_full_length(self):
        for magic, mode in [(NARROW, 7), (WIDE, 8)]:
            with self.subTest(band=magic.strip()):
                data = self.speech_file(magic, mode)
                count = len(amr_files.frames(data))
                whole = self.reference(data)
                run, pcm = self.decode(data[:-5], "-quiet")
                self.assertEqual(run.returncode, 0)
                self.assertEqual(len(pcm), count * 480 * 2)
                self.assertEqual(pcm[:-480 * 2], whole[:-480 * 2])

    def test_a_frame_marked_damaged_is_concealed_like_a_lost_one(self):
        for magic, mode in [(NARROW, 5), (WIDE, 3)]:
            with self.subTest(band=magic.strip()):
                frames = [frame for _, frame in amr_files.frames(self.speech_file(magic, mode))]
                damaged, lost = list(frames), list(frames)
                for i in (20, 21, 40):
                    damaged[i] = bytes([frames[i][0] & ~0x04]) + frames[i][1:]  # quality bit cleared
                    lost[i] = bytes([NO_DATA])
                _, pcm = self.decode(magic.encode() + b"".join(damaged), "-quiet")
                self.assertEqual(pcm, self.reference(magic.encode() + b"".join(lost)))

    def test_a_reserved_frame_type_ends_the_stream_with_an_error_line(self):
        for magic in (NARROW, WIDE):
            with self.subTest(band=magic.strip()):
                data = self.speech_file(magic, 4)
                frames = amr_files.frames(data)
                good = magic.encode() + b"".join(frame for _, frame in frames[:10])
                run, pcm = self.decode(good + bytes([RESERVED[magic]]) + data[len(good):])
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("\nError: damaged AMR file: frame 11 has the reserved type %d\n"
                              % (RESERVED[magic] >> 3), run.stdout.decode())
                self.assertEqual(pcm, self.reference(good))

    def test_a_magic_line_cut_short_is_no_amr_file(self):
        for start in (b"#!AMR", b"#!AMR-WB", b"#!AMR-W\n", b"#!AMR_MC1.0\n"):
            with self.subTest(start=start):
                run, pcm = self.decode(start + bytes([NO_DATA]) * 10)
                self.assertIn("Error: Wrong Header", run.stdout.decode())
                self.assertIsNone(pcm)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])

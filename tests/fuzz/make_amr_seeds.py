#!/usr/bin/env python3
"""Builds the seed corpus of the AMR fuzz target: short AMR-NB and AMR-WB files of espeak-ng
speech at several modes, with and without DTX, each led by the byte that chooses the output rate.

usage: make_amr_seeds.py OUTDIR
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "decoder_tool"))
import amr_files  # noqa: E402

MAX_FRAMES = 40  # short seeds keep the fuzzer fast


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for magic, modes in [(amr_files.NARROW, range(8)), (amr_files.WIDE, range(9))]:
        samples = amr_files.speech(amr_files.RATE[magic], "Seeds for the fuzzer.")
        for mode in modes:
            for dtx in (False, True):
                data = amr_files.encode(magic, samples, mode, dtx)
                frames = amr_files.frames(data)[:MAX_FRAMES]
                seed = bytes([mode]) + magic.encode() + b"".join(frame for _, frame in frames)
                name = "%s-mode%d%s" % ("wb" if magic == amr_files.WIDE else "nb", mode, "-dtx" if dtx else "")
                with open(os.path.join(outdir, name), "wb") as f:
                    f.write(seed)


if __name__ == "__main__":
    main()

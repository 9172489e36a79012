"""Listens to an MP3 of the program: decodes it again with the native lame and
compares it with what the program's own decoder makes of the voice file.
Used by the end-to-end and release tests.
"""
import array
import math
import operator
import os
import subprocess
import wave

from velmora_gui import windows_path

RATE = 24000
# The encoder's fixed delay, one granule of samples in front of the sound. The
# MP3 has no tag that records it (its 96-byte frames are too small for one), so
# lame --decode takes off only its own decoder's delay.
LAME_DELAY = 576
# A conversion measures about 0.99; the same MP3 read one sample off its place
# 0.94, two samples off 0.83, ten milliseconds off about 0.
LIKENESS_THRESHOLD = 0.9


def decoded_mp3(path):
    """Rate, channel count and samples of the MP3, decoded by the native lame."""
    wav = path + ".wav"
    subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True, timeout=120)
    with wave.open(wav) as decoded:
        rate, channels = decoded.getframerate(), decoded.getnchannels()
        samples = array.array("h", decoded.readframes(decoded.getnframes()))
    os.remove(wav)
    return rate, channels, samples


def correlation(a, b):
    aa, bb = sum(map(operator.mul, a, a)), sum(map(operator.mul, b, b))
    return sum(map(operator.mul, a, b)) / math.sqrt(aa * bb) if aa and bb else 0.0


def likeness(reference, mp3):
    """How much the MP3 sounds like the reference samples (24000 Hz mono): their
    correlation once it is decoded and LAME's delay taken off; 0 when its rate,
    channels or length are not those of the reference."""
    rate, channels, samples = decoded_mp3(mp3)
    aligned = samples[LAME_DELAY:LAME_DELAY + len(reference)]
    if (rate, channels, len(aligned)) != (RATE, 1, len(reference)):
        return 0.0
    return correlation(reference, aligned)


def encoded_by_native_lame(samples, path, *rate_arguments):
    pcm = path + ".pcm"
    with open(pcm, "wb") as f:
        f.write(samples.tobytes())
    subprocess.run(["lame", "--quiet", "-r", *rate_arguments, pcm, path], check=True, capture_output=True,
                   timeout=120)
    os.remove(pcm)
    return path


def decoded_by_the_programs_decoder(session, program_folder, voice, pcm):
    """The samples of the voice file, decoded by the z3oro.exe that the program
    wrote into its folder."""
    session.run(os.path.join(program_folder, "z3oro.exe"), windows_path(voice), windows_path(pcm))
    with open(pcm, "rb") as f:
        return array.array("h", f.read())

"""The two console tools on their own read and write files whose names no code page
can spell: z3oro.exe decodes such a voice file exactly as it decodes a plainly named
copy and prints the path as UTF-8, and v3vid.exe encodes such a PCM file into such an
MP3, which the native `lame --decode` reads back at the voice's length.

usage: tools_unicode_names.py <wine command> <z3oro.exe> <v3vid.exe> <work folder> <SILK reference folder>
Exits with 77 (skipped) without the reference material.
"""
import shutil
import subprocess
import sys
import wave
from pathlib import Path

FOLDER = "음성 메시지 Straße Tiếng 😀 中文"
RATE = 24000


def windows_path(path):
    return "Z:" + str(path.resolve()).replace("/", "\\")


def run(wine, *arguments):
    result = subprocess.run([wine, *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return result.returncode, result.stdout


def main():
    wine, decoder, encoder, work, vectors = sys.argv[1:6]
    stream = Path(vectors) / "vectors" / "extra" / "bitstream" / "wechat_24k_20ms.silk"
    if not stream.is_file():
        print(f"skipped: no SILK reference vectors at {vectors}")
        sys.exit(77)
    folder = Path(work) / FOLDER
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    plain, named = Path(work) / "plain.silk", folder / "语音 ơư ß 😀.silk"
    shutil.copy(stream, plain)
    shutil.copy(stream, named)
    plain_pcm, named_pcm, mp3 = Path(work) / "plain.pcm", folder / "음성 😀.pcm", folder / "음성 ơư 😀.mp3"

    status, output = run(wine, decoder, windows_path(plain), windows_path(plain_pcm))
    if not plain_pcm.is_file():
        sys.exit(f"z3oro.exe did not decode the plainly named {plain} (status {status}):\n"
                 + output.decode("utf-8", "replace"))
    problems = []
    status, output = run(wine, decoder, windows_path(named), windows_path(named_pcm))
    if not named_pcm.is_file() or named_pcm.read_bytes() != plain_pcm.read_bytes():
        problems.append(f"z3oro.exe did not decode {named} like its plain copy (status {status}):\n"
                        + output.decode("utf-8", "replace"))
    if ("Input:                       " + windows_path(named)).encode("utf-8") not in output:
        problems.append("z3oro.exe did not print the input path as UTF-8:\n" + output.decode("utf-8", "replace"))

    if named_pcm.is_file():
        status, output = run(wine, encoder, "-r", "-s", str(RATE), "-m", "m", windows_path(named_pcm),
                             windows_path(mp3))
        if not mp3.is_file():
            problems.append(f"v3vid.exe wrote no {mp3.name} (status {status}):\n" + output.decode("utf-8", "replace"))
        else:
            wav = Path(work) / "decoded.wav"
            subprocess.run(["lame", "--quiet", "--decode", str(mp3), str(wav)], check=True, timeout=60)
            with wave.open(str(wav)) as decoded:
                frames = decoded.getnframes()
            samples = named_pcm.stat().st_size // 2
            print(f"{mp3.name}: {frames} samples for {samples} in")
            if abs(frames - samples) > samples / 50 + 1152:
                problems.append(f"{mp3.name} holds {frames} samples instead of about {samples}")
    if problems:
        sys.exit("\n".join(problems))
    print("both tools read and wrote files under", FOLDER)


if __name__ == "__main__":
    main()

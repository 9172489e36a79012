"""AMR files made at test time: speech from espeak-ng, encoded by opencore-amr's AMR-NB encoder or
vo-amrwbenc's AMR-WB encoder, both called through ctypes, so any tree's tests can make them."""
import array
import io
import ctypes
import ctypes.util
import subprocess
import wave

NARROW, WIDE = "#!AMR\n", "#!AMR-WB\n"
RATE = {NARROW: 8000, WIDE: 16000}
# Speech bytes after the table-of-contents byte by frame type; None for the reserved types.
SPEECH_BYTES = {
    NARROW: [12, 13, 15, 17, 19, 20, 26, 31, 5] + [None] * 6 + [0],
    WIDE: [17, 23, 32, 36, 40, 46, 50, 58, 60, 5] + [None] * 4 + [0, 0],
}
NO_DATA = 0x7c  # frame type 15, quality bit set
SENTENCE = "Voice messages from old phones convert to MP3 as well, whatever codec recorded them."


def speech(rate, text=SENTENCE):
    """espeak-ng's 22050 Hz speech brought to rate by linear interpolation: 16-bit samples."""
    wav = subprocess.run(["espeak-ng", "--stdout", text], check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(wav)) as w:
        source = array.array("h", w.readframes(w.getnframes()))
        source_rate = w.getframerate()
    count = len(source) * rate // source_rate
    out = array.array("h", bytes(2 * count))
    for i in range(count):
        position = i * source_rate / rate
        j = int(position)
        following = source[min(j + 1, len(source) - 1)]
        out[i] = int(source[j] + (following - source[j]) * (position - j))
    return out


def _library(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise RuntimeError("lib%s is not installed (scripts/setup installs it)" % name)
    return ctypes.CDLL(path)


def encode(magic, samples, mode, dtx=False):
    """An AMR file of the given band: whole 20 ms frames of samples at the band's rate."""
    narrow = magic == NARROW
    library = _library("opencore-amrnb" if narrow else "vo-amrwbenc")
    init, encode_frame, end = ((library.Encoder_Interface_init, library.Encoder_Interface_Encode,
                                library.Encoder_Interface_exit) if narrow else
                               (library.E_IF_init, library.E_IF_encode, library.E_IF_exit))
    init.restype = ctypes.c_void_p
    encode_frame.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    end.argtypes = [ctypes.c_void_p]
    state = init(int(dtx)) if narrow else init()
    frame_samples = RATE[magic] // 50
    out = bytearray(magic.encode())
    buffer = ctypes.create_string_buffer(64)
    for start in range(0, len(samples) - frame_samples + 1, frame_samples):
        block = (ctypes.c_short * frame_samples)(*samples[start:start + frame_samples])
        # The narrow band's last argument forces speech frames; the wide band's switches DTX on.
        size = encode_frame(state, mode, block, buffer, 0 if narrow else int(dtx))
        out += buffer.raw[:size]
    end(state)
    return bytes(out)


def frames(data):
    """The frames of an AMR file as (frame type, bytes); a truncated last frame is kept as it is."""
    magic = NARROW if data.startswith(NARROW.encode()) else WIDE
    position, result = len(magic), []
    while position < len(data):
        kind = data[position] >> 3 & 0x0f
        size = SPEECH_BYTES[magic][kind]
        assert size is not None, "reserved frame type %d" % kind
        result.append((kind, data[position:position + 1 + size]))
        position += 1 + size
    return result

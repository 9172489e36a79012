#include "amr_container.h"

#include <cstring>
#include <string_view>

namespace {

// Speech bytes after the table-of-contents byte, by frame type; -1 for the types reserved for
// future use, and for the narrow band's old SID types of other codecs, which no AMR decoder
// reads. The last types are NO_DATA (and, wide band, SPEECH_LOST): no bytes at all.
constexpr int narrow_band_sizes[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0};
constexpr int wide_band_sizes[16] = {17, 23, 32, 36, 40, 46, 50, 58, 60, 5, -1, -1, -1, -1, 0, 0};

constexpr unsigned char frame_quality_bit = 0x04;

int speech_bytes(amr_band band, int type)
{
    return (band == amr_band::narrow ? narrow_band_sizes : wide_band_sizes)[type];
}

bool read_magic(std::FILE *input, std::string_view magic)
{
    char area[voice_header_probe_size];
    return std::fread(area, 1, magic.size(), input) == magic.size()
           && std::string_view(area, magic.size()) == magic;
}

} // namespace

int amr_sample_rate(amr_band band)
{
    return band == amr_band::narrow ? 8000 : 16000;
}

std::optional<amr_band> read_amr_magic(std::FILE *input)
{
    for (const amr_magic &magic : amr_magics) {
        if (read_magic(input, magic.line))
            return magic.band;
        std::rewind(input);
    }
    return std::nullopt;
}

amr_frame read_amr_frame(std::FILE *input, amr_band band)
{
    amr_frame frame;
    if (std::fread(frame.bytes, 1, 1, input) != 1)
        return frame;
    frame.type = frame.bytes[0] >> 3 & 0x0f;
    const int size = speech_bytes(band, frame.type);
    if (size < 0) {
        frame.status = amr_frame_status::unknown_type;
        return frame;
    }
    frame.speech_size = size;
    const size_t got = std::fread(frame.bytes + 1, 1, static_cast<size_t>(size), input);
    frame.status = got == static_cast<size_t>(size) ? amr_frame_status::whole : amr_frame_status::truncated;
    return frame;
}

bool amr_frame_damaged(const amr_frame &frame)
{
    return frame.status == amr_frame_status::truncated || (frame.bytes[0] & frame_quality_bit) == 0;
}

bool amr_frame_carries_voice(const amr_frame &frame)
{
    return frame.speech_size > 0 && !amr_frame_damaged(frame);
}

/*
 * Checks a file's first bytes against the SILK, AMR and MP3 signatures declared in the header;
 * has_voice_header accepts the window's SILK reading or either AMR line.
 */
#include "common/voice_formats.h"

std::string_view decoder_tool_silk_magic(bool after_marker)
{
    // With the marker the whole magic is compared; otherwise the first byte stands in for '#', and
    // only "!SILK_V3" is compared.
    return after_marker ? silk_magic : silk_magic.substr(1);
}

bool decoder_tool_accepts_silk_header(std::string_view first_bytes)
{
    return !first_bytes.empty()
        && first_bytes.substr(1).starts_with(decoder_tool_silk_magic(first_bytes.front() == wechat_marker));
}

bool window_accepts_silk_header(std::string_view first_bytes)
{
    return first_bytes.substr(first_bytes.starts_with(wechat_marker) ? 1 : 0).starts_with(silk_magic);
}

std::optional<amr_band> amr_band_of(std::string_view first_bytes)
{
    // The narrow line has a newline where the wide line has '-', so neither line is a prefix of
    // the other and their order does not matter.
    for (const amr_magic& magic : amr_magics) {
        if (first_bytes.starts_with(magic.line))
            return magic.band;
    }
    return std::nullopt;
}

bool has_voice_header(std::string_view first_bytes)
{
    return window_accepts_silk_header(first_bytes) || amr_band_of(first_bytes).has_value();
}

bool has_mp3_header(std::string_view first_bytes)
{
    if (first_bytes.starts_with(id3v2_magic))
        return true;
    if (first_bytes.size() < 2)
        return false;
    // The second byte after the sync bits: 3 bits of sync, 2 of version, 2 of layer, 1 of protection.
    constexpr unsigned reserved_version = 0b01;
    constexpr unsigned reserved_layer = 0b00;
    const auto sync = static_cast<unsigned char>(first_bytes[0]);
    const auto second = static_cast<unsigned char>(first_bytes[1]);
    // Example: FF FB has the sync byte, top bits 111, version 11 and layer 01, so it passes; FF E0
    // has layer 00 and is refused.
    return sync == 0xFF && (second & 0xE0) == 0xE0 && ((second >> 3) & 0b11) != reserved_version
        && ((second >> 1) & 0b11) != reserved_layer;
}

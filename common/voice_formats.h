#pragma once
// The voice file formats, told apart by a file's first bytes: SILK v3 as WeChat saves it, and
// AMR in its storage format (RFC 4867, section 5). The window reads them to choose the files it
// hands to the decoder tool; the tool reads them to choose its decoder.
#include <algorithm>
#include <optional>
#include <string_view>

// WeChat writes this byte before the SILK magic; other SILK v3 writers start with the magic.
inline constexpr char wechat_marker = '\x02';
inline constexpr std::string_view silk_magic = "#!SILK_V3";

// Two readings of the SILK v3 header. Every file the window's sniff takes passes the decoder
// tool's check, so nothing the window picks fails at the tool's header.
//
// The decoder tool's check: after the marker the whole magic; any other first byte stands for
// the magic's '#' and is not compared, so "X!SILK_V3" passes. The tool keeps this reading
// because its conformance checks hold it to it, and callers of the tool may rely on it.
//
// What the tool compares after the first byte, which it reads on its own.
std::string_view decoder_tool_silk_magic(bool after_marker);
bool decoder_tool_accepts_silk_header(std::string_view first_bytes);

// The window's sniff: the magic, after the marker or right at the start. It decides which of
// the files of a folder or a typed path are voice messages at all, so it takes only what a SILK
// writer makes, not any file that happens to hold "!SILK_V3" at its second byte.
bool window_accepts_silk_header(std::string_view first_bytes);

enum class amr_band { narrow, wide };

struct amr_magic {
    amr_band band;
    std::string_view line;
};

// Multichannel AMR has magic lines of its own; no voice message uses it, and neither program
// reads it.
inline constexpr amr_magic amr_magics[] = {
    {amr_band::narrow, "#!AMR\n"},
    {amr_band::wide, "#!AMR-WB\n"},
};

// The band whose magic line the bytes start with.
std::optional<amr_band> amr_band_of(std::string_view first_bytes);

// How many first bytes decide a file's format: the marker and the SILK magic, the longest header.
inline constexpr int voice_header_probe_size = 1 + static_cast<int>(silk_magic.size());
static_assert(std::ranges::all_of(amr_magics, [](const amr_magic& magic) {
    return magic.line.size() <= voice_header_probe_size;
}));

// The window's sniff of a voice file the decoder tool reads: SILK v3 or AMR.
bool has_voice_header(std::string_view first_bytes);

// The start of a real MP3: an ID3v2 tag, or an MPEG audio frame header (eleven set sync bits,
// then a version and a layer that exist). A folder holds MP3s of earlier conversions and music
// beside voice messages that were saved under an .mp3 name; only the content tells them apart.
bool has_mp3_header(std::string_view first_bytes);
inline constexpr std::string_view id3v2_magic = "ID3";
static_assert(id3v2_magic.size() <= voice_header_probe_size);

#include "common/voice_formats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
using namespace std::string_literals;

constexpr std::optional<amr_band> not_amr;
constexpr std::optional<amr_band> narrow = amr_band::narrow;
constexpr std::optional<amr_band> wide = amr_band::wide;

// Literal bytes, so that the table holds the module's magics to the formats' own. The decoder
// tool takes any first byte but the marker for the SILK magic's '#'; the window does not.
TEST(voice_formats, each_reading_of_the_same_first_bytes)
{
    const struct {
        std::string first_bytes;
        bool decoder_tool_silk;
        bool window_silk;
        std::optional<amr_band> amr;
    } rows[] = {
        // first bytes             tool   window AMR band
        {"\x02#!SILK_V3\x0c\x00"s,  true,  true,  not_amr},
        {"#!SILK_V3",               true,  true,  not_amr},
        {"X!SILK_V3",               true,  false, not_amr},
        {"\0!SILK_V3"s,             true,  false, not_amr},
        {"\x02!SILK_V3\x11",        false, false, not_amr},  // the marker, then no '#'
        {"\x02\x02#!SILK_V3",       false, false, not_amr},
        {"\x03#!SILK_V3",           false, false, not_amr},
        {"#!SILK_V",                false, false, not_amr},
        {"\x02#!SILK_V",            false, false, not_amr},
        {"",                        false, false, not_amr},
        {"#!AMR\n",                 false, false, narrow},
        {"#!AMR-WB\n\x3c",          false, false, wide},
        {"#!AMR",                   false, false, not_amr},
        {"#!AMR-WB",                false, false, not_amr},
        {"#!AMRX",                  false, false, not_amr},
        {"#!AMR_MC1.0\n",           false, false, not_amr},  // multichannel
        {"\x02#!AMR\n",             false, false, not_amr},
    };
    for (const auto& row : rows) {
        const std::string shown = testing::PrintToString(row.first_bytes);
        EXPECT_EQ(decoder_tool_accepts_silk_header(row.first_bytes), row.decoder_tool_silk) << shown;
        EXPECT_EQ(window_accepts_silk_header(row.first_bytes), row.window_silk) << shown;
        EXPECT_EQ(amr_band_of(row.first_bytes), row.amr) << shown;
        EXPECT_EQ(has_voice_header(row.first_bytes), row.window_silk || row.amr.has_value()) << shown;
    }
}
TEST(voice_formats, a_real_mp3_starts_with_an_id3v2_tag_or_an_mpeg_audio_frame_header)
{
    const struct {
        std::string first_bytes;
        bool mp3;
    } rows[] = {
        {"ID3\x04\x00",            true},
        {"\xFF\xFB\x90\x64",     true},   // MPEG-1 layer III
        {"\xFF\xF3\x48",          true},   // MPEG-2 layer III
        {"\xFF\xE3\x18",          true},   // MPEG-2.5 layer III, as LAME writes 12 kHz
        {"\xFF\xFD",               true},   // MPEG-1 layer II
        {"\xFF\xEB",               false},  // the reserved version
        {"\xFF\xF9",               false},  // the reserved layer
        {"\xFF\xD3",               false},  // ten sync bits
        {"\xFE\xFB",               false},
        {"\xFF",                    false},
        {"id3",                      false},
        {"ID",                       false},
        {"",                         false},
        {"\x02#!SILK_V3",           false},
        {"#!AMR\n",                 false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(has_mp3_header(row.first_bytes), row.mp3) << testing::PrintToString(row.first_bytes);
}
}  // namespace

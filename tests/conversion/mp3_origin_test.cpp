/*
 * Checks four things: the voice record text and its round trip, the reading of our TXXX user-text
 * frame out of ID3v2 tags in each text encoding, the matching of an MP3's recorded source against
 * a voice file, and the tag and encoder command line made for a voice. Every tag is assembled byte
 * by byte with the helpers of id3v2_fixture.h. Cases that need audio after the tag append
 * frame_audio. The damage test feeds the tag reader every prefix of a tag and every single-byte
 * change, and requires only that it never throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "conversion/mp3_origin.h"
#include "conversion/tool_commands.h"
#include "tests/conversion/id3v2_fixture.h"

namespace {
// A 4-byte header starting with 0xFF, followed by 64 filler bytes.
const Text frame_audio = Text("\xFF\xFB\x90\x64", 4) + Text(64, '\x55');

TEST(voice_record, reads_back_exactly_what_it_wrote_and_nothing_else)
{
    // Covers a name with '=', spaces and parentheses, all-zero stamps, and the largest signed and
    // unsigned 64-bit values.
    for (const voice_record& voice : {voice_record{"msg 1=a.silk", {2048, 133'774'200'000'000'000}},
                                      voice_record{"语音 (2).amr", {0, 0}},
                                      voice_record{"x", {0x7FFF'FFFF'FFFF'FFFF, 0xFFFF'FFFF'FFFF'FFFF}}}) {
        EXPECT_EQ(parse_voice_record(voice_record_text(voice)), voice) << voice_record_text(voice);
    }
    // Name and the two stamp numbers, joined by '|'.
    EXPECT_EQ(voice_record_text({"a.silk", {12, 34}}), "a.silk|12|34");
    // Rejected: missing or empty fields, a sign, non-digits, an inner space, and a number past 64
    // bits.
    for (const char* text : {"", "a.silk", "a.silk|12", "|12|34", "a.silk||34", "a.silk|12|", "a.silk|-1|34",
                             "a.silk|12|3x", "a.silk|1 2|34", "a.silk|12|99999999999999999999"})
        EXPECT_EQ(parse_voice_record(text), std::nullopt) << text;
}

struct tag_case {
    const char* what;
    Text bytes;
    std::optional<Text> value;
};

TEST(id3v2_user_text, finds_our_frame_in_every_text_encoding_and_refuses_what_is_cut_or_garbled)
{
    const Text ours = voice_record_description;
    // A title frame sits before ours, so the reader must step over a frame to find it.
    const Text title = id3v2_frame("TIT2", "\x01" + utf16_with_bom("语音"));
    // 128 bytes of padding follow the frames.
    const Text lame_like = id3v2_tag(title + id3v2_frame("TXXX", txxx_body(ours, "语音.silk|5|6")), 3, 0, 128);
    const Text long_value(300, 'v');
    // Cutting 140 bytes takes the 128 padding bytes and the last 12 bytes of our frame. The
    // ISO-8859-1 value is expected back as UTF-8.
    const tag_case cases[] = {
        {"LAME's form: 2.3, UTF-16 little-endian, padding", lame_like + frame_audio, "语音.silk|5|6"},
        {"UTF-16 big-endian", id3v2_tag(id3v2_frame("TXXX", "\x01" + utf16_with_bom(ours, false) + Text(2, '\0')
                                                                + utf16_with_bom("b", false))),
         "b"},
        {"ISO-8859-1", id3v2_tag(id3v2_frame("TXXX", txxx_body(ours, "caf\xE9", 0))), "café"},
        {"2.4, UTF-8, a size over 127 kept in seven bits a byte",
         id3v2_tag(id3v2_frame("TXXX", txxx_body(ours, long_value, 3), 4), 4), long_value},
        {"another description first", id3v2_tag(id3v2_frame("TXXX", txxx_body("other", "no"))
                                                + id3v2_frame("TXXX", txxx_body(ours, "yes"))),
         "yes"},
        {"2.3 extended header skipped", id3v2_tag(Text("\0\0\0\x06", 4) + Text(6, '\0')
                                                  + id3v2_frame("TXXX", txxx_body(ours, "e")), 3, 0x40),
         "e"},
        {"only another description", id3v2_tag(id3v2_frame("TXXX", txxx_body("other", "no"))), std::nullopt},
        {"no tag", frame_audio, std::nullopt},
        {"ID3v2.2", id3v2_tag(id3v2_frame("TXXX", txxx_body(ours, "x")), 2), std::nullopt},
        {"unsynchronised", id3v2_tag(id3v2_frame("TXXX", txxx_body(ours, "x")), 3, '\x80'), std::nullopt},
        {"cut short inside the frame", lame_like.substr(0, lame_like.size() - 140), std::nullopt},
        {"a frame larger than its tag", id3v2_tag(Text("TXXX\x7F\0\0\0\0\0", 10) + txxx_body(ours, "x")),
         std::nullopt},
        {"a BOM that is none", id3v2_tag(id3v2_frame("TXXX", "\x01\x41\x41" + Text(2, '\0'))), std::nullopt},
    };
    // Each case is named in the failure message by its what text.
    for (const tag_case& tag : cases)
        EXPECT_EQ(id3v2_user_text(tag.bytes, ours), tag.value) << tag.what;
}

// Bytes from a damaged file never make it read beyond them.
TEST(id3v2_user_text, survives_every_cut_and_every_changed_byte)
{
    const Text tag = id3v2_tag(id3v2_frame("TIT2", "\x01" + utf16_with_bom("t"))
                               + id3v2_frame("TXXX", txxx_body(voice_record_description, "a|1|2")));
    // Every prefix, from empty up to the whole tag.
    for (std::size_t length = 0; length <= tag.size(); ++length)
        EXPECT_NO_THROW(id3v2_user_text(tag.substr(0, length), voice_record_description));
    for (std::size_t at = 0; at < tag.size(); ++at)
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Text changed = tag;
            changed[at] = static_cast<char>(value);
            EXPECT_NO_THROW(id3v2_user_text(changed, voice_record_description)) << at;
        }
}

TEST(origin_of_mp3, tells_this_voice_its_change_another_voice_and_an_mp3_not_ours)
{
    // The voice's two stamp numbers; the records below differ from it in one part each.
    const file_stamp voice{100, 5000};
    const auto mp3_of = [](const voice_record& made_from) {
        return id3v2_tag(id3v2_frame("TXXX", txxx_body(voice_record_description, voice_record_text(made_from))))
            + frame_audio;
    };
    // The names are compared without regard to case.
    EXPECT_EQ(origin_of_mp3(mp3_of({"x.silk", voice}), "X.SILK", voice), mp3_origin::this_voice);
    // A difference in either stamp number makes it the same voice, changed.
    EXPECT_EQ(origin_of_mp3(mp3_of({"x.silk", {101, 5000}}), "x.silk", voice), mp3_origin::this_voice_changed);
    EXPECT_EQ(origin_of_mp3(mp3_of({"x.silk", {100, 5001}}), "x.silk", voice), mp3_origin::this_voice_changed);
    EXPECT_EQ(origin_of_mp3(mp3_of({"x.silk", voice}), "x", voice), mp3_origin::another_voice);
    // A file without a tag, and one whose record does not parse, both count as unknown.
    EXPECT_EQ(origin_of_mp3(frame_audio, "x", voice), mp3_origin::unknown);
    EXPECT_EQ(origin_of_mp3(id3v2_tag(id3v2_frame("TXXX", txxx_body(voice_record_description, "garbage"))), "x",
                            voice),
              mp3_origin::unknown);
}

TEST(encoder_tag, names_the_voice_its_folder_and_year_in_unicode_before_the_files)
{
    // The title is the file name without its extension, the album is the folder's name, and the
    // year is written as text.
    const mp3_tag tag = tag_for_voice(R"(E:\家人 语音\msg 1=a.silk)", {2048, 1337}, 2024);
    EXPECT_EQ(tag.title, "msg 1=a");
    EXPECT_EQ(tag.album, "家人 语音");
    EXPECT_EQ(tag.year, "2024");
    EXPECT_EQ(parse_voice_record(tag.voice_record), (voice_record{"msg 1=a.silk", {2048, 1337}}));
    // The record text goes into TXXX as description=value, quoted like every other argument.
    EXPECT_EQ(encoder_command_line(R"(D:\v3vid.exe)", R"(C:\T\a.tmp)", R"(E:\家人 语音\msg 1=a.mp3)", tag),
              R"("D:\v3vid.exe" -r -s 24000 -m m --id3v2-utf16 --id3v2-only --tt "msg 1=a" --tl "家人 语音")"
              R"( --ty "2024" --tv "TXXX=Velmora source=msg 1=a.silk|2048|1337" "C:\T\a.tmp" "E:\家人 语音\msg 1=a.mp3")");

    // A name that is all extension is kept whole. A file in the root gets no album, and year 0
    // gives no year.
    const mp3_tag in_root = tag_for_voice(R"(E:\.silk)", {1, 2}, 0);
    EXPECT_EQ(in_root.title, ".silk");
    EXPECT_EQ(in_root.album, "");
    EXPECT_EQ(in_root.year, "");
}
}  // namespace

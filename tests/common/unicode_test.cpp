/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions. Valid text of every UTF-8
 * length must round-trip exactly. Malformed input must give std::nullopt by default, or, with
 * invalid_sequences::replace, a fixed string in which each bad unit becomes U+FFFD.
 */
#include "common/unicode.h"

#include <gtest/gtest.h>

namespace {
// One valid text in both encodings; what names the case when an expectation fails.
struct round_trip_case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

TEST(Unicode, ConvertsBothWaysWithoutLoss)
{
    // The zero-inside case is built with explicit lengths so the embedded zero stays part of both
    // strings; the last case pairs the first and last code point of each UTF-8 length, up to
    // U+10FFFF.
    const round_trip_case cases[] = {
        {"empty", "", u""},
        {"ASCII path", "C:\\voice\\msg.silk", u"C:\\voice\\msg.silk"},
        {"zero inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte sequences", "Straße ö", u"Straße ö"},
        {"three-byte sequences", "中文 음성 Tiếng ơư", u"中文 음성 Tiếng ơư"},
        {"outside the BMP", "😀𠀀", u"😀𠀀"},
        {"edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         u"\x7F\x80\x7FF\x800\xFFFF\U00010000\U0010FFFF"},
    };
    for (const round_trip_case& c : cases) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.what;
    }
    // A code point above U+FFFF takes two UTF-16 units.
    EXPECT_EQ(utf16_from_utf8("😀")->size(), 2u) << "a surrogate pair";
}

TEST(Unicode, InvalidUtf8FailsOrIsReplacedCharacterByCharacter)
{
    struct invalid_case {
        const char* what;
        std::string utf8;
        std::u16string replaced;
    };
    // In every case each malformed byte becomes its own U+FFFD, so a sequence cut short after two
    // bytes gives two replacements, not one.
    const invalid_case cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"lead byte at the end", "a\xE4", u"a\uFFFD"},
        {"sequence cut short", "\xE4\xB8z", u"\uFFFD\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"never a UTF-8 byte", "\xFF\xFE", u"\uFFFD\uFFFD"},
        {"GBK bytes of 中文", "\xD6\xD0\xCE\xC4", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const invalid_case& c : cases) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), std::nullopt) << c.what;
        EXPECT_EQ(utf16_from_utf8(c.utf8, invalid_sequences::replace), c.replaced) << c.what;
    }
}

TEST(Unicode, UnpairedSurrogatesFailOrAreReplaced)
{
    struct invalid_case {
        const char* what;
        std::u16string utf16;
        std::string replaced;
    };
    // The last case has a high surrogate followed by a valid pair: only the first unit is
    // replaced, and the pair after it still becomes one four-byte character.
    const invalid_case cases[] = {
        {"high surrogate at the end", std::u16string(u"a") + char16_t(0xD83D), "a\xEF\xBF\xBD"},
        {"high surrogate before a letter", std::u16string(1, char16_t(0xD83D)) + u"b", "\xEF\xBF\xBD" "b"},
        {"low surrogate alone", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
        {"two high surrogates", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const invalid_case& c : cases) {
        EXPECT_EQ(utf8_from_utf16(c.utf16), std::nullopt) << c.what;
        EXPECT_EQ(utf8_from_utf16(c.utf16, invalid_sequences::replace), c.replaced) << c.what;
    }
}
}  // namespace

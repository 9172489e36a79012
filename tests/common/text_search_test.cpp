#include "common/text.h"

#include <gtest/gtest.h>

namespace {
struct FindCase {
    const char* text;
    const char* needle;
    int start;
    bool ignore_case;
    int expected;
};

TEST(FindText, FindsTheFirstOccurrenceFromTheStart)
{
    const FindCase cases[] = {
        {"abcabc", "bc", 1, false, 2},
        {"abcabc", "bc", 2, false, 2},
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 0, false, 2},   // 1 or less: from the first byte
        {"abcabc", "bc", -7, false, 2},
        {"abcabc", "bc", 6, false, -1},
        {"abcabc", "c", 6, false, 6},    // the last byte can still start a match
        {"abcabc", "a", 7, false, -1},   // beyond the length
        {"abcabc", "xyz", 1, false, -1},
        {"abc", "abcd", 1, false, -1},   // needle longer than the text
        {"ABC", "bc", 1, false, -1},
        {"ABC", "bc", 1, true, 2},
        {"abc", "", 1, false, 1},        // empty needle, something to search
        {"abc", "", 3, false, 1},
        {"abc", "", 4, false, -1},
        {"", "", 1, false, -1},
        {"", "a", 1, false, -1},
        {nullptr, "a", 1, false, -1},
        {"a.b", ".", 1, false, 2},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(find_text(c.text, c.needle, c.start, c.ignore_case), c.expected)
            << "\"" << (c.text ? c.text : "(absent)") << "\" / \"" << c.needle << "\" from " << c.start
            << (c.ignore_case ? " ignoring case" : "");
}

TEST(FindText, StepsOverUtf8Characters)
{
    // 语 is E8 AF AD, 中 E4 B8 AD, 文 E6 96 87, é C3 A9, 😀 F0 9F 98 80.
    const FindCase cases[] = {
        {"语( 7%)|", "(", 1, false, 4},
        {"语a语a", "a", 1, false, 4},
        {"语a语a", "a", 5, false, 8},
        {"语语", "语", 2, false, 4},           // a start inside a character goes on to the next one
        {"中文", "文", 1, false, 4},
        {"é(", "(", 1, false, 3},
        {"😀(", "(", 1, false, 5},
        {"😀😀", "😀", 2, false, 5},
        {"语", "\xAF\xAD", 1, false, -1},      // the tail of a character
        {"😀", "\x98\x80", 1, false, -1},
        {"中文", "\xAD\xE6", 1, false, -1},    // across two characters
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(find_text(c.text, c.needle, c.start, c.ignore_case), c.expected)
            << "\"" << c.text << "\" / \"" << c.needle << "\" from " << c.start;
}

TEST(FindText, TakesAStrayByteAsACharacterOfItsOwn)
{
    const FindCase cases[] = {
        {"\xAD(", "(", 1, false, 2},             // a continuation byte where a character should start
        {"a\xAF\xAD" "b", "\xAD", 1, false, 3},
        {"\xFF(", "(", 1, false, 2},             // no character starts with 11111xxx
        {"\xF8\x88\x80\x80\x80", "\x80", 1, false, 3},
        {"\xE8\xAF(", "(", 1, false, 3},         // a sequence broken off by a byte that does not continue it
        {"\xE8(", "(", 1, false, 2},
        {"\xF0\x9F\x98(", "(", 1, false, 4},
        {"ab\xE8\xAF", "\xAF", 1, false, 4},     // a sequence cut short by the end of the text
        {"ab\xE8", "\xE8", 1, false, 3},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(find_text(c.text, c.needle, c.start, c.ignore_case), c.expected) << testing::PrintToString(c.text);
}

TEST(FindText, FoldsCaseOnlyForAsciiLetters)
{
    EXPECT_EQ(find_text("语Silk", "SILK", 1, true), 4);
    EXPECT_EQ(find_text("É", "é", 1, true), -1);
    // Only A-Z and a-z fold; "@" (40) and "`" (60) stay apart.
    EXPECT_EQ(find_text("@", "`", 1, true), -1);
    EXPECT_EQ(find_text("[", "{", 1, true), -1);
}

TEST(FindTextLast, FindsTheLastOccurrence)
{
    const FindCase cases[] = {
        {"abcabc", "bc", 1, false, 5},
        {"abcabc", "a", 1, false, 4},
        {"abcABC", "abc", 1, true, 4},
        {"abcABC", "abc", 1, false, 1},
        {"aaa", "aa", 1, false, 2},
        {"abc", "x", 1, false, -1},
        {"abc", "", 1, false, 1},
        {"", "", 1, false, -1},
        {nullptr, "a", 1, false, -1},
        {"D:\\tools\\velmora.exe", "\\", 1, false, 9},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(find_text_last(c.text, c.needle, c.ignore_case), c.expected)
            << "\"" << (c.text ? c.text : "(absent)") << "\" / \"" << c.needle << "\"";
    const FindCase utf8_cases[] = {
        {"E:\\语音\\消息.silk", "\\", 1, false, 10},
        {"a😀b😀", "😀", 1, false, 7},
        {"(语(", "(", 1, false, 5},
        {"语语", "\xAF\xAD", 1, false, -1},
        {"中文中", "\xAD\xE6", 1, false, -1},
        {"(\xE8(", "(", 1, false, 3},
    };
    for (const FindCase& c : utf8_cases)
        EXPECT_EQ(find_text_last(c.text, c.needle, c.ignore_case), c.expected) << c.text << " / " << c.needle;
}

TEST(ReplaceText, ReplacesOccurrencesLeftToRightWithoutOverlap)
{
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        bool case_sensitive;
        const char* expected;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", true, "a+b+c"},
        {"aaaa", "aa", "b", true, "bb"},
        {"aaa", "aa", "b", true, "ba"},
        {"abc", "b", "", true, "ac"},
        {"abc", "b", nullptr, true, "ac"},
        {"abc", "x", "y", true, "abc"},
        {"aBc", "b", "X", true, "aBc"},
        {"aBc", "b", "X", false, "aXc"},
        {"ab", "ab", "abab", true, "abab"},  // the replacement is not searched again
        {"", "a", "b", true, ""},
        {nullptr, "a", "b", true, ""},
        {"abc", "", "x", true, "abc"},
        {"#引号", "#引号", "\"", true, "\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replace_text(c.text, c.find, c.replacement, c.case_sensitive), c.expected)
            << "\"" << (c.text ? c.text : "(absent)") << "\" / \"" << c.find << "\"";
}

TEST(ReplaceText, ReplacesWholeUtf8CharactersOnly)
{
    struct Case {
        const char* text;
        const char* find;
        bool case_sensitive;
        const char* expected;
    };
    const Case cases[] = {
        {"语a语a", "a", true, "语b语b"},
        {"中文", "文", true, "中b"},
        {"😀a😀", "😀", true, "bab"},
        {"语", "\xAF\xAD", true, "语"},          // the tail of a character
        {"中文", "\xAD\xE6", true, "中文"},       // across two characters
        {"a语", "a\xE8", true, "a语"},           // would take the start of a character
        {"a\xE8(", "a\xE8", true, "b("},         // a broken-off lead byte is a character of its own
        {"\xFF" "a\xAD" "a", "a", true, "\xFF" "b\xAD" "b"},
        {"语SILK", "silk", false, "语b"},
        {"É", "é", false, "É"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replace_text(c.text, c.find, "b", c.case_sensitive), c.expected)
            << testing::PrintToString(c.text) << " / " << testing::PrintToString(c.find);
}

TEST(ReplaceText, HonoursStartPositionAndCount)
{
    struct Case {
        std::optional<int> start;
        std::optional<int> count;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "xxxx"},
        {3, std::nullopt, "aaxx"},
        {2, std::nullopt, "axxx"},
        {0, std::nullopt, "xxxx"},
        {5, std::nullopt, "aaaa"},
        {std::nullopt, 2, "xxaa"},
        {std::nullopt, 0, "aaaa"},  // 0 replaces nothing
        {std::nullopt, -1, "aaaa"},
        {2, 1, "axaa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replace_text("aaaa", "a", "x", true, c.start, c.count), c.expected)
            << c.start.value_or(-99) << "," << c.count.value_or(-99);
    // A start inside a character still only matches where characters begin.
    EXPECT_EQ(replace_text("语a", "a", "b", true, 2), "语b");
}

TEST(TextOperations, LeaveTheirInputsUnchanged)
{
    const Text text = "abcabc";
    const Text find = "b";
    EXPECT_EQ(replace_text(text, find, "x"), "axcaxc");
    EXPECT_EQ(text_mid(text, 2, 3), "bca");
    EXPECT_EQ(text, "abcabc");
    EXPECT_EQ(find, "b");
}
}  // namespace

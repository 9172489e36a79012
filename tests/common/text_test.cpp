/*
 * These tests cover the byte-level text helpers. They count, compare, slice, concatenate and
 * convert bytes, not characters, so a slice may split a UTF-8 character. A nullptr counts as empty
 * wherever it is passed. text_mid positions are one-based.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace {
TEST(TextLength, CountsBytesUpToTheFirstZero)
{
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length(nullptr), 0);
    EXPECT_EQ(text_length("abc"), 3);
    EXPECT_EQ(text_length("中文"), 6);
    // The explicit length puts a zero byte inside the Text; counting stops there, giving 2, not 5.
    EXPECT_EQ(text_length(Text("ab\0cd", 5)), 2);
}

TEST(CompareText, OrdersByUnsignedBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"ab", "abc", -1},  // a start of a longer text is below it
        {"abc", "ab", 1},
        {"", "", 0},
        {nullptr, "", 0},  // absent counts as empty
        {nullptr, "a", -1},
        {"a", nullptr, 1},
        {"\x80", "\x7F", 1},  // a signed comparison would put 0x80 below 0x7F
        {"中", "z", 1},
    };
    for (const Case& c : cases) {
        const int result = compare_text(c.a, c.b);
        // The result is reduced to its sign, since only the sign of compare_text is checked.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << (c.a ? c.a : "(absent)") << " vs " << (c.b ? c.b : "(absent)");
    }
}

TEST(ConcatText, JoinsInOrderAndSkipsAbsentTexts)
{
    EXPECT_EQ(concat_text("a"), "a");
    // A nullptr or empty argument adds nothing; the others join in order.
    EXPECT_EQ(concat_text("a", Text("bc"), nullptr, "", "中"), "abc中");
    EXPECT_EQ(concat_text(nullptr, ""), "");
    const Text input = "kept";
    EXPECT_EQ(concat_text(input, input), "keptkept");
    EXPECT_EQ(input, "kept");
}

TEST(TextLeft, TakesBytesAndClampsTheCount)
{
    struct Case {
        int count;
        const char* expected;
    };
    const Case cases[] = {{0, ""}, {-3, ""}, {1, "a"}, {3, "abc"}, {4, "abc"}, {1000, "abc"}};
    for (const Case& c : cases)
        EXPECT_EQ(text_left("abc", c.count), c.expected) << c.count;
    // Four bytes of two three-byte characters keep the first whole and only the lead byte of the
    // second.
    EXPECT_EQ(text_left("中文", 4), "中\xE6") << "counts bytes, even inside a character";
    EXPECT_EQ(text_left(nullptr, 2), "");
}

TEST(TextMid, TakesBytesFromAOneBasedPosition)
{
    struct Case {
        int position;
        int count;
        const char* expected;
    };
    // A position below 1 or past the end, or a count below 1, gives empty text.
    const Case cases[] = {
        {1, 2, "ab"},  {2, 2, "bc"}, {4, 1, "d"},  {3, 10, "cd"},  // fewer when the text ends first
        {0, 2, ""},    {-1, 2, ""},  {5, 1, ""},   {2, 0, ""},  {2, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_mid("abcd", c.position, c.count), c.expected) << c.position << "," << c.count;
    // Position 3 is the last byte of the first character.
    EXPECT_EQ(text_mid("中文", 3, 2), "\xAD\xE6");
    EXPECT_EQ(text_mid("", 1, 1), "");
}

TEST(BytesToText, EndsAtTheFirstZeroByte)
{
    EXPECT_EQ(bytes_to_text(ByteBlock("ab\0cd", 5)), "ab");
    EXPECT_EQ(bytes_to_text(ByteBlock("abc")), "abc");
    EXPECT_EQ(bytes_to_text(ByteBlock("\0x", 2)), "");
    EXPECT_EQ(bytes_to_text(ByteBlock()), "");
}
}  // namespace

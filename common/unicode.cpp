/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and encoding it again. A
 * shared loop either stops at the first invalid sequence or puts U+FFFD in its place and goes on.
 * Each decoder reports how many input units it used, at least one, so the loop always advances. On
 * Windows, wide and from_wide wrap both conversions in replace mode for wchar_t strings.
 */
#include "common/unicode.h"

namespace {
constexpr char32_t replacement_character = 0xFFFD;
// No decoded code point exceeds 0x10FFFF, so this value cannot be mistaken for one.
constexpr char32_t no_character = 0xFFFFFFFF;

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool is_surrogate(char32_t code_point)
{
    return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// The code point that begins at `at`, and how many bytes it takes; no_character
// for a sequence that is cut short, overlong, a surrogate or beyond U+10FFFF.
// A bad sequence takes one byte, so that decoding goes on right after it.
char32_t decode_utf8(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t expected;
    char32_t code_point;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        // Example: E2 82 AC starts from the lead's low four bits, 2, then adds six bits per
        // continuation byte: 0x82, then 0x20AC.
        expected = 2, code_point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        expected = 3, code_point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        expected = 4, code_point = lead & 0x07, smallest = 0x10000;
    } else {
        return no_character;
    }
    // A lead byte near the end without enough bytes after it.
    if (text.size() - at < expected)
        return no_character;
    for (std::size_t i = 1; i < expected; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!is_continuation(byte))
            return no_character;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    // smallest rejects overlong forms: C0 80 decodes to 0, which is below 0x80, and is refused.
    if (code_point < smallest || code_point > 0x10FFFF || is_surrogate(code_point))
        return no_character;
    length = expected;
    return code_point;
}

void append_utf8(std::string& text, char32_t code_point)
{
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
        return;
    }
    // Example: 0x20AC takes two continuation bytes; the lead is 0xE0 | 0x2 = 0xE2, then 0x82 and
    // 0xAC follow.
    const int continuation_bytes = code_point < 0x800 ? 1 : code_point < 0x10000 ? 2 : 3;
    static constexpr unsigned char lead_marks[] = {0, 0xC0, 0xE0, 0xF0};
    text += static_cast<char>(lead_marks[continuation_bytes] | (code_point >> (6 * continuation_bytes)));
    for (int i = continuation_bytes - 1; i >= 0; --i)
        text += static_cast<char>(0x80 | ((code_point >> (6 * i)) & 0x3F));
}

void append_utf16(std::u16string& text, char32_t code_point)
{
    if (code_point < 0x10000) {
        text += static_cast<char16_t>(code_point);
        return;
    }
    // Example: 0x1F600 becomes 0xF600, giving the high unit 0xD800 | 0x3D = 0xD83D and the low
    // unit 0xDC00 | 0x200 = 0xDE00.
    code_point -= 0x10000;
    text += static_cast<char16_t>(0xD800 | (code_point >> 10));
    text += static_cast<char16_t>(0xDC00 | (code_point & 0x3FF));
}

// The code point that begins at `at`, and how many units it takes; no_character
// for a surrogate without its partner.
char32_t decode_utf16(std::u16string_view text, std::size_t at, std::size_t& length)
{
    const char32_t first = text[at];
    length = 1;
    if (!is_surrogate(first))
        return first;
    // A low surrogate first, or a high surrogate in the last unit, has no partner.
    if (first >= 0xDC00 || at + 1 == text.size())
        return no_character;
    const char32_t second = text[at + 1];
    if (second < 0xDC00 || second > 0xDFFF)
        return no_character;
    length = 2;
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

template <typename Output, typename Input, typename Decode, typename Append>
std::optional<Output> convert(Input text, invalid_sequences invalid, Decode decode, Append append)
{
    Output result;
    // From UTF-8 this is an upper bound, since no code point needs more UTF-16 units than UTF-8
    // bytes; UTF-8 output may grow past it.
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        char32_t code_point = decode(text, at, length);
        if (code_point == no_character) {
            if (invalid == invalid_sequences::fail)
                return std::nullopt;
            // The decoder set length to one unit for a bad sequence, so only that unit is replaced
            // and decoding resumes right after it.
            code_point = replacement_character;
        }
        append(result, code_point);
        at += length;
    }
    return result;
}
}  // namespace

std::optional<std::u16string> utf16_from_utf8(std::string_view utf8, invalid_sequences invalid)
{
    return convert<std::u16string>(utf8, invalid, decode_utf8, append_utf16);
}

std::optional<std::string> utf8_from_utf16(std::u16string_view utf16, invalid_sequences invalid)
{
    return convert<std::string>(utf16, invalid, decode_utf16, append_utf8);
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide-character calls take UTF-16");

std::wstring wide(std::string_view utf8)
{
    // Replace mode never yields nullopt, so the dereference always has a value.
    const std::u16string utf16 = *utf16_from_utf8(utf8, invalid_sequences::replace);
    // Each char16_t is copied into a wchar_t of the same size, as the static_assert above
    // requires.
    return std::wstring(utf16.begin(), utf16.end());
}

std::string from_wide(std::wstring_view utf16)
{
    return *utf8_from_utf16(std::u16string(utf16.begin(), utf16.end()), invalid_sequences::replace);
}
#endif

/*
 * Implements the Text operations on UTF-8 bytes: length, comparison, slicing, search and replace.
 * Search and replace step through the text one character at a time with character_width, so a
 * match can begin only where a character begins. match_at compares the needle byte by byte and
 * folds case only inside single-byte characters. replace_text copies the text character by
 * character and substitutes only matches that end on a character boundary, within the start byte
 * and budget that replacement_range gives. Every argument is read through TextArg, so each input
 * ends at its first zero byte.
 */
#include "common/text.h"

#include "common/replacement_range.h"

namespace {
// The length of the character a UTF-8 lead byte announces; 0 for a byte that
// cannot begin a character (a continuation byte, 11111xxx).
std::size_t announced_length(char byte)
{
    const auto lead = static_cast<unsigned char>(byte);
    // Example: 0xE2 & 0xF0 is 0xE0, so it announces 3; 0x80 to 0xBF and 0xF8 and above fall
    // through to 0.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

bool is_continuation_byte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The bytes of the UTF-8 character that begins at `at`. A byte that begins no
// whole character stands alone, so that stepping never swallows the ASCII byte
// after a broken sequence.
std::size_t character_width(std::string_view text, std::size_t at)
{
    const std::size_t length = announced_length(text[at]);
    // Length 0 or 1, and a lead that announces more bytes than remain (0xE2 with one byte left),
    // all step a single byte.
    if (length <= 1 || length > text.size() - at)
        return 1;
    for (std::size_t next = at + 1; next < at + length; ++next) {
        if (!is_continuation_byte(text[next]))
            return 1;
    }
    return length;
}

enum class Match { none, whole_characters, cuts_character };

// Compares needle with the text from the character that begins at `at`. Case is
// folded only for single-byte characters, and only for ASCII letters.
Match match_at(std::string_view text, std::size_t at, std::string_view needle, bool ignore_case)
{
    // This bound also keeps every index below inside the text, because offset stays under
    // needle.size().
    if (needle.size() > text.size() - at)
        return Match::none;
    std::size_t offset = 0;
    while (offset < needle.size()) {
        const std::size_t width = character_width(text, at + offset);
        for (std::size_t byte = 0; byte < width && offset + byte < needle.size(); ++byte) {
            const char in_text = text[at + offset + byte];
            const char wanted = needle[offset + byte];
            // Bytes inside a multi-byte character are compared exactly even when ignore_case is
            // set, so folding never changes a lead or continuation byte.
            const bool same = width == 1 && ignore_case ? fold_ascii_case(in_text) == fold_ascii_case(wanted)
                                                        : in_text == wanted;
            if (!same)
                return Match::none;
        }
        offset += width;
    }
    // offset passes needle.size() when the needle ends inside a character of the text: a two-byte
    // needle equal to the first two bytes of a three-byte character leaves offset 3, which gives
    // cuts_character.
    return offset == needle.size() ? Match::whole_characters : Match::cuts_character;
}

std::size_t first_byte_searched(int start_position)
{
    // Positions are 1-based: start 1 or below searches from byte 0, and start 5 searches from byte
    // 4.
    return start_position <= 1 ? 0 : static_cast<std::size_t>(start_position) - 1;
}
}  // namespace

char fold_ascii_case(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

int text_length(TextArg text)
{
    return static_cast<int>(text.bytes().size());
}

int compare_text(TextArg a, TextArg b)
{
    const std::string_view left = a.bytes();
    const std::string_view right = b.bytes();
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

Text concat_text(std::initializer_list<TextArg> parts)
{
    Text joined;
    for (const TextArg& part : parts)
        joined.append(part.bytes());
    return joined;
}

Text text_left(TextArg text, int count)
{
    if (count <= 0)
        return Text();
    // substr clips a count past the end, so text_left("abc", 10) gives "abc".
    return Text(text.bytes().substr(0, static_cast<std::size_t>(count)));
}

Text text_mid(TextArg text, int position, int count)
{
    const std::string_view bytes = text.bytes();
    if (position < 1 || static_cast<std::size_t>(position) > bytes.size() || count <= 0)
        return Text();
    // position was checked against the size, so substr cannot throw; a count past the end is
    // clipped.
    return Text(bytes.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count)));
}

int find_text(TextArg text, TextArg needle, int start_position, bool ignore_case)
{
    const std::string_view haystack = text.bytes();
    const std::size_t first = first_byte_searched(start_position);
    // A start beyond the text gives -1 even for an empty needle.
    if (first >= haystack.size())
        return -1;
    if (needle.bytes().empty())
        return 1;
    // The walk begins at byte 0, not at first, so it stays on character boundaries; a start inside
    // a character first matches at the next boundary.
    for (std::size_t at = 0; at < haystack.size(); at += character_width(haystack, at)) {
        // Any match counts here, including one that cuts a character; replace_text accepts only
        // whole ones.
        if (at >= first && match_at(haystack, at, needle.bytes(), ignore_case) != Match::none)
            return static_cast<int>(at) + 1;
    }
    return -1;
}

int find_text_last(TextArg text, TextArg needle, bool ignore_case)
{
    const std::string_view haystack = text.bytes();
    if (haystack.empty())
        return -1;
    if (needle.bytes().empty())
        return 1;
    int last = -1;
    // The whole text is walked and the last hit kept, so hits may overlap: "aaa" with "aa" gives
    // 2.
    for (std::size_t at = 0; at < haystack.size(); at += character_width(haystack, at)) {
        if (match_at(haystack, at, needle.bytes(), ignore_case) != Match::none)
            last = static_cast<int>(at) + 1;
    }
    return last;
}

// Only matches made of whole characters are replaced, so that no character of
// the text is ever cut in half.
Text replace_text(TextArg text, TextArg find, TextArg replacement, bool case_sensitive,
                  std::optional<int> start_position, std::optional<int> count)
{
    const std::string_view source = text.bytes();
    const std::string_view needle = find.bytes();
    // An empty text or needle gives the text back unchanged.
    if (source.empty() || needle.empty())
        return Text(source);
    ReplacementRange range = replacement_range(start_position, count);
    Text result;
    std::size_t at = 0;
    while (at < source.size()) {
        if (range.budget > 0 && at >= range.first_byte &&
            match_at(source, at, needle, !case_sensitive) == Match::whole_characters) {
            result.append(replacement.bytes());
            // Skipping the whole needle keeps replacements from overlapping: "aaa" with "aa"
            // replaced by "b" gives "ba".
            at += needle.size();
            --range.budget;
            continue;
        }
        const std::size_t width = character_width(source, at);
        result.append(source.substr(at, width));
        at += width;
    }
    return result;
}

Text bytes_to_text(const ByteBlock& block)
{
    // TextArg stops at the block's first zero byte, so only the bytes before it become text.
    return Text(TextArg(std::string_view(block)).bytes());
}

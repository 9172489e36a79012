/*
 * Reads the voice record back from the start of an MP3 and weighs it against a voice.
 * id3v2_user_text walks the frames of a version 2.3 or 2.4 tag, user_text_if_described picks a
 * TXXX frame by its description, and utf8_of decodes that frame's text by its encoding byte.
 * parse_voice_record splits the text into name, size and time, which origin_of_mp3 then compares
 * with the voice.
 */
#include "conversion/mp3_origin.h"

#include <charconv>
#include <string_view>

#include "common/path_rules.h"
#include "common/unicode.h"

namespace {
// The whole text must be the number: an empty text, a value out of range or anything left over, as
// in "12a", gives nullopt.
template <typename number>
std::optional<number> exact_number(std::string_view digits)
{
    number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Up to the first four bytes, most significant first: 00 00 01 02 gives 258.
std::uint32_t big_endian(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (unsigned char byte : bytes.substr(0, 4))
        value = value << 8 | byte;
    return value;
}

// Seven bits a byte; a byte with its top bit set is no size.
std::optional<std::uint32_t> syncsafe(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (unsigned char byte : bytes.substr(0, 4)) {
        if (byte & 0x80)
            return std::nullopt;
        // Bytes 00 00 02 01 give 2 × 128 + 1 = 257.
        value = value << 7 | byte;
    }
    return value;
}

enum text_encoding : unsigned char { latin1 = 0, utf16_bom = 1, utf16_be = 2, utf8 = 3 };

// The text up to its terminator (or the end), and where the next one starts.
struct text_piece {
    std::string_view bytes;
    std::size_t next;
};

text_piece terminated_text(std::string_view bytes, std::size_t from, unsigned char encoding)
{
    const bool wide = encoding == utf16_bom || encoding == utf16_be;
    const std::size_t step = wide ? 2 : 1;
    // A wide text ends only at two zero bytes an even distance from `from`, so a zero half of a
    // character is not taken for the end.
    for (std::size_t at = from; at + step <= bytes.size(); at += step)
        if (bytes[at] == 0 && (!wide || bytes[at + 1] == 0))
            return {bytes.substr(from, at - from), at + step};
    // With no terminator the rest is the text; `from` is clamped because substr throws when it
    // starts past the end.
    return {bytes.substr(std::min(from, bytes.size())), bytes.size()};
}

std::optional<Text> utf8_of(std::string_view bytes, unsigned char encoding)
{
    switch (encoding) {
    case latin1: {
        std::u16string units;
        for (unsigned char byte : bytes)
            units.push_back(byte);
        return utf8_from_utf16(units);
    }
    case utf8:
        return utf16_from_utf8(bytes) ? std::optional<Text>(Text(bytes)) : std::nullopt;
    case utf16_bom:
    case utf16_be: {
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        bool little = false;
        if (encoding == utf16_bom) {
            if (bytes.size() < 2)
                return Text();
            // FF FE marks little-endian units and FE FF big-endian ones; any other mark rejects
            // the text, and the mark is no part of it.
            const auto first = static_cast<unsigned char>(bytes[0]), second = static_cast<unsigned char>(bytes[1]);
            if (first == 0xFF && second == 0xFE)
                little = true;
            else if (!(first == 0xFE && second == 0xFF))
                return std::nullopt;
            bytes.remove_prefix(2);
        }
        std::u16string units;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
        }
        return utf8_from_utf16(units);
    }
    default:
        return std::nullopt;
    }
}

// A TXXX frame's body: encoding, description, value.
std::optional<Text> user_text_if_described(std::string_view body, const Text& description)
{
    if (body.empty())
        return std::nullopt;
    const auto encoding = static_cast<unsigned char>(body[0]);
    const text_piece described = terminated_text(body, 1, encoding);
    // A description that cannot be decoded is nullopt, which differs from any text, so the frame
    // does not match.
    if (utf8_of(described.bytes, encoding) != description)
        return std::nullopt;
    return utf8_of(terminated_text(body, described.next, encoding).bytes, encoding);
}
}  // namespace

Text voice_record_text(const voice_record& voice)
{
    return voice.name + "|" + std::to_string(voice.stamp.size) + "|" + std::to_string(voice.stamp.last_write);
}

std::optional<voice_record> parse_voice_record(const Text& text)
{
    // The last two bars split the parts: "a.wav|1024|5" gives the name "a.wav", size 1024 and time
    // 5.
    const auto time_bar = text.rfind('|');
    if (time_bar == Text::npos || time_bar == 0)
        return std::nullopt;
    const auto size_bar = text.rfind('|', time_bar - 1);
    if (size_bar == Text::npos || size_bar == 0)
        return std::nullopt;
    const std::string_view whole(text);
    const auto size = exact_number<std::int64_t>(whole.substr(size_bar + 1, time_bar - size_bar - 1));
    const auto time = exact_number<std::uint64_t>(whole.substr(time_bar + 1));
    // from_chars takes a minus sign for the signed size, so a negative size is refused here.
    if (!size || !time || *size < 0)
        return std::nullopt;
    return voice_record{text.substr(0, size_bar), {*size, *time}};
}

std::optional<Text> id3v2_user_text(const Text& bytes, const Text& description)
{
    constexpr std::size_t header_size = 10;
    std::string_view tag(bytes);
    if (tag.size() < header_size || tag.substr(0, 3) != "ID3")
        return std::nullopt;
    const auto version = static_cast<unsigned char>(tag[3]);
    const auto flags = static_cast<unsigned char>(tag[5]);
    const auto tag_size = syncsafe(tag.substr(6, 4));
    // Unsynchronised tags hide their frames behind inserted bytes; we never write one.
    if ((version != 3 && version != 4) || !tag_size || (flags & 0x80))
        return std::nullopt;
    // The tag's size leaves out its ten-byte header; the body is cut to the bytes at hand when
    // they end inside the tag.
    tag = tag.substr(header_size, std::min<std::size_t>(*tag_size, tag.size() - header_size));
    std::size_t at = 0;
    if (flags & 0x40) {  // an extended header: its size counts itself in 2.4, not in 2.3
        if (tag.size() < 4)
            return std::nullopt;
        const auto extended = version == 4 ? syncsafe(tag.substr(0, 4)) : big_endian(tag.substr(0, 4)) + 4;
        if (!extended || *extended > tag.size())
            return std::nullopt;
        at = *extended;
    }
    // Each frame has a four-byte id, a size (syncsafe in 2.4, plain in 2.3) and two flag bytes; a
    // zero byte where an id would start is padding and ends the walk.
    while (at + header_size <= tag.size() && tag[at] != 0) {
        const std::string_view id = tag.substr(at, 4);
        const auto size = version == 4 ? syncsafe(tag.substr(at + 4, 4)) : big_endian(tag.substr(at + 4, 4));
        // A frame that runs past the tag, or past the bytes given, ends the search with nullopt.
        if (!size || *size > tag.size() - at - header_size)
            return std::nullopt;
        if (id == "TXXX")
            if (auto text = user_text_if_described(tag.substr(at + header_size, *size), description))
                return text;
        at += header_size + *size;
    }
    return std::nullopt;
}

mp3_origin origin_of_mp3(const Text& mp3_head, const Text& voice_name, const file_stamp& voice)
{
    const auto text = id3v2_user_text(mp3_head, voice_record_description);
    const auto record = text ? parse_voice_record(*text) : std::nullopt;
    if (!record)
        return mp3_origin::unknown;
    // Names go through same_path and stamps must match exactly: a change in size or last-write
    // time alone gives this_voice_changed.
    if (!same_path(record->name, voice_name))
        return mp3_origin::another_voice;
    return record->stamp == voice ? mp3_origin::this_voice : mp3_origin::this_voice_changed;
}

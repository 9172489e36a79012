#pragma once
// ID3v2 tags built byte by byte, as an encoder or another tagger writes them.
#include <cstdint>

#include "common/text.h"
#include "common/unicode.h"

inline Text big_endian_bytes(std::uint32_t value, int bits_per_byte)
{
    Text bytes;
    for (int shift = 3 * bits_per_byte; shift >= 0; shift -= bits_per_byte)
        bytes += static_cast<char>((value >> shift) & ((1u << bits_per_byte) - 1));
    return bytes;
}

// UTF-16 with a byte order mark, little-endian as LAME writes it or big-endian.
inline Text utf16_with_bom(const Text& utf8, bool little_endian = true)
{
    Text bytes = little_endian ? Text("\xFF\xFE") : Text("\xFE\xFF");
    const std::u16string units = utf16_from_utf8(utf8).value();
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += little_endian ? Text{low, high} : Text{high, low};
    }
    return bytes;
}

// A TXXX frame's body in UTF-16 with byte order marks (encoding 1), or with the
// texts already encoded as given (0: ISO-8859-1, 3: UTF-8).
inline Text txxx_body(const Text& description, const Text& value, char encoding = 1)
{
    if (encoding == 1)
        return Text("\x01") + utf16_with_bom(description) + Text(2, '\0') + utf16_with_bom(value);
    return Text(1, encoding) + description + Text(1, '\0') + value;
}

// Frame sizes are plain in ID3v2.3, seven bits a byte in 2.4.
inline Text id3v2_frame(const Text& id, const Text& body, int version = 3)
{
    return id + big_endian_bytes(static_cast<std::uint32_t>(body.size()), version == 4 ? 7 : 8) + Text(2, '\0')
        + body;
}

inline Text id3v2_tag(const Text& frames, int version = 3, char flags = 0, std::size_t padding = 0)
{
    const Text body = frames + Text(padding, '\0');
    return Text("ID3") + static_cast<char>(version) + Text(1, '\0') + Text(1, flags)
        + big_endian_bytes(static_cast<std::uint32_t>(body.size()), 7) + body;
}

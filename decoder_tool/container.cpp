/*
 * Reads the SILK voice container. check_header takes the optional marker byte and then the magic.
 * read_packet then takes each packet as a two-byte little-endian length followed by its payload,
 * and drops payloads too long for a slot.
 */
#include "container.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Reads and drops a payload too long for a slot, using place as scratch room.
bool skip_payload(std::FILE *input, unsigned char *place, int length)
{
    while (length > 0) {
        // Reads at most max_payload_bytes at a time, so scratch room sized for one slot is never
        // overrun. For example, 12000 bytes are read as 5120, 5120 and 1760.
        const int chunk = length < max_payload_bytes ? length : max_payload_bytes;
        if (std::fread(place, 1, chunk, input) != static_cast<size_t>(chunk))
            return false;
        length -= chunk;
    }
    return true;
}

} // namespace

bool check_header(std::FILE *input, char (&read_area)[header_area_bytes])
{
    std::memset(read_area, 0, sizeof read_area);
    // The first byte stays visible in the message when nothing follows it.
    const bool has_marker = std::fread(read_area, 1, 1, input) == 1 && read_area[0] == wechat_marker;
    read_area[1] = 0;
    const std::string_view expected = decoder_tool_silk_magic(has_marker);
    const size_t got = std::fread(read_area, 1, expected.size(), input);
    read_area[expected.size()] = 0;
    return std::string_view(read_area, got) == expected;
}

int read_packet(std::FILE *input, unsigned char *place)
{
    unsigned char length_field[2];
    if (std::fread(length_field, 1, sizeof length_field, input) != sizeof length_field)
        return end_of_stream;
    // The length is a signed 16-bit little-endian value: the bytes 0x10 0x00 give 16, while 0xFF
    // 0xFF give -1 and end the stream.
    const int length = static_cast<int16_t>(length_field[0] | length_field[1] << 8);
    if (length < 0)
        return end_of_stream;
    if (length > max_payload_bytes)
        return skip_payload(input, place, length) ? 0 : end_of_stream;
    // A payload cut short by the end of the file ends the stream instead of yielding a partial
    // packet.
    if (std::fread(place, 1, length, input) != static_cast<size_t>(length))
        return end_of_stream;
    return length;
}

#pragma once
// Which voice an MP3 was made from. Each MP3 carries the voice's name, size and
// last-write time in a user-defined text frame of its ID3v2 tag, so that a later
// batch can tell its own MP3s from the user's and from those of other voices.
// Portable: no system calls.
#include <cstdint>
#include <optional>

#include "common/text.h"

// What tells that a file was written to: its size and its last-write time.
struct file_stamp {
    std::int64_t size = -1;  // -1: no such file
    std::uint64_t last_write = 0;  // the system's file time: 100 ns since 1601 (UTC)
    bool operator==(const file_stamp&) const = default;
};

struct voice_record {
    Text name;  // the voice's file name, without its folder
    file_stamp stamp;
    bool operator==(const voice_record&) const = default;
};

// The description of the frame that holds a voice_record.
inline constexpr char voice_record_description[] = "Velmora source";

// name|size|last-write time: "|" cannot be in a Windows file name, so the three
// parts read back exactly.
Text voice_record_text(const voice_record& voice);
std::optional<voice_record> parse_voice_record(const Text& text);

// The text of the ID3v2 user-defined text frame (TXXX) with this description, in
// UTF-8, when the bytes start with an ID3v2.3 or 2.4 tag that holds one. Bytes cut
// short or garbled give nullopt, never a read beyond them.
std::optional<Text> id3v2_user_text(const Text& bytes, const Text& description);

// Enough of an MP3's start to hold our tag: names are at most 255 characters.
inline constexpr int mp3_tag_probe_size = 16384;

enum class mp3_origin {
    unknown,             // no frame of ours: the user's own MP3, or one of an earlier version
    this_voice,          // made from this voice, unchanged since
    this_voice_changed,  // made from this voice, which has changed since (size or time)
    another_voice,
};

// Where the MP3 whose first bytes are mp3_head came from, seen from the voice
// named voice_name (without its folder) with this stamp.
mp3_origin origin_of_mp3(const Text& mp3_head, const Text& voice_name, const file_stamp& voice);

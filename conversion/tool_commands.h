#pragma once
// The two carried tools: their file names and the command lines they are run with.
// Portable: no system calls.
#include <cstdint>

#include "common/text.h"
#include "conversion/mp3_origin.h"

inline constexpr char decoder_tool_name[] = "z3oro.exe";
inline constexpr char encoder_tool_name[] = "v3vid.exe";
inline constexpr char encoder_licence_name[] = "LAME-LICENSE.txt";  // beside the encoder
// The decoder writes 16-bit mono samples at this rate; the encoder is told so.
inline constexpr int pcm_sample_rate = 24000;
inline constexpr int pcm_bytes_per_sample = 2;
// The encoder puts one granule of silence before the sound. At the bitrate it
// chooses for this PCM its frames are too small for the tag that would record it,
// so every player plays it: a sample of the PCM sounds this much later in the MP3.
inline constexpr int encoder_delay_samples = 576;
// Each MPEG-2 frame holds one granule.
inline constexpr int samples_per_mp3_frame = 576;

// The frames the encoder writes for a PCM of this many samples: those the
// samples fill, and two that carry its delay and flush the last granule's overlap.
// MP3s of several runs played one after the other put each run's sound there.
std::int64_t encoded_frame_count(std::int64_t samples);

// The files of both command lines go in their extended-length form when long.
Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path);

// The ID3v2 tag an MP3 starts with; empty parts are left out.
struct mp3_tag {
    Text title;
    Text album;
    Text year;
    Text voice_record;  // the text of the frame that says which voice the MP3 was made from
};

// The voice's name without its extension, its folder's name, the year of its
// last-write time in the user's time zone (0: none) and the voice itself.
mp3_tag tag_for_voice(const Text& voice_path, const file_stamp& voice, int local_year);

// The tag's texts go in Unicode; an empty tag writes none.
Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path,
                          const mp3_tag& tag = {});

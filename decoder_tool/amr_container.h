// Reading of AMR voice files in the storage format of RFC 4867, section 5: a magic line
// ("#!AMR\n" narrow band, "#!AMR-WB\n" wide band), then frames, each a table-of-contents byte
// followed by as many speech bytes as its frame type calls for. Portable and free of the codec,
// so that a fuzz target can drive it.
#ifndef DECODER_TOOL_AMR_CONTAINER_H
#define DECODER_TOOL_AMR_CONTAINER_H

#include <cstdio>
#include <optional>

#include "common/voice_formats.h"

// Every frame lasts 20 ms.
inline constexpr int amr_frames_per_second = 50;
int amr_sample_rate(amr_band band);

// The table-of-contents byte and the largest speech part (AMR-WB 23.85 kbit/s).
inline constexpr int amr_max_frame_bytes = 1 + 60;

// Reads the magic line from the start of input and yields its band, leaving the input at the
// first frame. For anything else the input is put back at its start.
std::optional<amr_band> read_amr_magic(std::FILE *input);

enum class amr_frame_status {
    whole,
    // The file ended inside the frame's speech bytes; the missing ones are zero.
    truncated,
    // A frame type the format reserves: its size, and so where the next frame starts, is unknown.
    unknown_type,
    end_of_stream,
};

struct amr_frame {
    amr_frame_status status = amr_frame_status::end_of_stream;
    int type = 0;
    // Speech bytes its type calls for: none for NO_DATA and SPEECH_LOST, which carry no voice.
    int speech_size = 0;
    // The table-of-contents byte first, as the decoders take it; always amr_max_frame_bytes.
    unsigned char bytes[amr_max_frame_bytes]{};
};

amr_frame read_amr_frame(std::FILE *input, amr_band band);

// Whether the decoder must conceal the frame: cut short by the end of the file, or marked
// damaged by its sender, who clears the quality bit of the table-of-contents byte.
bool amr_frame_damaged(const amr_frame &frame);

// An intact speech or SID frame: something the sender recorded. A file without one gives only
// the decoder's concealment, which must not pass for a voice message.
bool amr_frame_carries_voice(const amr_frame &frame);

#endif

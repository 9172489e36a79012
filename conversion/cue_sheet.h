#pragma once
// A merged MP3's CUE sheet: one track a message, each starting where that message
// starts in the MP3, so that a player shows the messages as tracks. Portable: no
// system calls.
#include <cstdint>
#include <vector>

#include "common/text.h"

// A CUE sheet counts time in frames of 1/75 s.
inline constexpr int cue_frames_per_second = 75;

// The silence put between two messages: about half a second, stretched so that
// the next message starts on a whole CUE frame and its track starts exactly there.
// end: where the earlier message ends in the MP3's sound, in samples at sample_rate.
std::int64_t pause_after(std::int64_t end, int sample_rate);

// "mm:ss:ff" of a sample position (whole frames; minutes go past 99 when needed).
Text cue_time_text(std::int64_t sample, int sample_rate);

struct cue_track {
    Text title;            // the voice file's name
    Text date;             // its time, as the user's clock showed it
    std::int64_t start;    // where it starts in the MP3's sound, in samples
};

// The sheet for the MP3 named mp3_name beside it, in UTF-8 with a byte order mark
// so that players read the names in any script.
Text cue_sheet_text(const Text& mp3_name, const Text& title, const std::vector<cue_track>& tracks, int sample_rate);

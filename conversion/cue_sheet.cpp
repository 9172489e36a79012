/*
 * Computes CUE timing and text. Sample positions become frames of 1/75 s, pauses are rounded up so
 * that each track starts on a whole frame, and the sheet is built as UTF-8 with a byte order mark
 * and CRLF line ends.
 */
#include "conversion/cue_sheet.h"

#include <cstdio>

namespace {
constexpr int pause_milliseconds = 500;

// Integer division: 44100 Hz gives 588 samples per frame.
std::int64_t samples_per_frame(int sample_rate)
{
    return sample_rate / cue_frames_per_second;
}

// Names on Windows hold no double quotes; a title from elsewhere loses its own
// rather than end the quoted field early.
Text quoted_field(const Text& text)
{
    Text field = "\"";
    for (char c : text)
        if (c != '"')
            field += c;
    return field + "\"";
}
}  // namespace

// Rounds the earliest start up to a whole frame. At 44100 Hz with end 100000, the earliest start
// is 122050; rounding up to a multiple of 588 gives 122304, so the pause is 22304 samples.
std::int64_t pause_after(std::int64_t end, int sample_rate)
{
    const std::int64_t frame = samples_per_frame(sample_rate);
    const std::int64_t earliest_start = end + std::int64_t{sample_rate} * pause_milliseconds / 1000;
    return (earliest_start + frame - 1) / frame * frame - end;
}

Text cue_time_text(std::int64_t sample, int sample_rate)
{
    // 122304 samples at 44100 Hz is 208 frames, which gives "00:02:58".
    const std::int64_t frames = sample / samples_per_frame(sample_rate);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(frames / (60 * cue_frames_per_second)),
                  static_cast<long long>(frames / cue_frames_per_second % 60),
                  static_cast<long long>(frames % cue_frames_per_second));
    return text;
}

Text cue_sheet_text(const Text& mp3_name, const Text& title, const std::vector<cue_track>& tracks, int sample_rate)
{
    Text sheet = "\xEF\xBB\xBF";
    sheet += "TITLE " + quoted_field(title) + "\r\n";
    sheet += "FILE " + quoted_field(mp3_name) + " MP3\r\n";
    int number = 0;
    for (const cue_track& track : tracks) {
        char heading[32];
        std::snprintf(heading, sizeof heading, "  TRACK %02d AUDIO\r\n", ++number);
        sheet += heading;
        sheet += "    TITLE " + quoted_field(track.title) + "\r\n";
        // A track with no date gets no REM DATE line.
        if (!track.date.empty())
            sheet += "    REM DATE " + quoted_field(track.date) + "\r\n";
        sheet += "    INDEX 01 " + cue_time_text(track.start, sample_rate) + "\r\n";
    }
    return sheet;
}

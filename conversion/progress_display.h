#pragma once
// How a tool's console output becomes the progress bar's position and the
// percentage label. Portable: the tool runner feeds it what it read.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"

inline constexpr int chunk_size = 260;  // the bytes asked for by every read

// The text strictly between the first start marker at or after start_position
// (1-based; 1 or less: from the start) and the first end marker after it; empty
// when either is missing. "#引号" in a marker stands for a double quote.
Text text_between(const Text& text, const Text& start_marker, const Text& end_marker, int start_position,
                  bool ignore_case);

struct progress_display {
    std::int32_t position;
    Text caption;
};

// What one chunk of output shows, or nothing when the display stays as it was
// (the chunk lacks "(" or ")"). The bar and the label show the chunk's last
// percentage figure, or 0 and " %" when it holds none; a remark in parentheses
// never reaches either.
std::optional<progress_display> display_for_chunk(const Text& chunk);

// One tool run's output, chunk by chunk as it is read. A figure that two reads
// cut apart is shown once its second part arrives: an unfinished figure at the
// end of a chunk is put in front of the next one.
class progress_reader {
public:
    std::optional<progress_display> display_for(const Text& chunk);

private:
    Text unfinished_figure_;
};

// A batch's progress as a whole, for the bar and the label: the files finished and the
// share of their own work that the running ones have reported. Files run side by side
// and each starts from 0, so the whole is kept from their figures, never from the figure
// that came last: it only goes forward, and shows 100 % only once every file has done
// all of its work.
class batch_progress {
public:
    explicit batch_progress(int file_count);

    // What a running file has done of its own work, in percent (its encoder's figure).
    // A figure below one it gave before, or outside 0...100, takes nothing back.
    void file_progressed(int position, std::int32_t percent);
    // The file at this place in the batch (from 1) has ended, converted or not.
    void file_finished(int position);

    int file_count() const { return static_cast<int>(file_percents_.size()); }
    int finished_count() const { return finished_count_; }
    // The bar's position and the label ("37 %") for the whole batch.
    progress_display display() const;

private:
    void raise(int position, int percent);

    std::vector<int> file_percents_;
    long long percent_sum_ = 0;
    int finished_count_ = 0;
};

// A merge's progress as a whole: each voice is decoded (or left out), then encoded
// in a part of the MP3 that one encoder run makes of several voices. Each voice
// counts the same; only goes forward.
class merge_progress {
public:
    explicit merge_progress(int voice_count);

    void voice_decoded();
    // A voice that failed: nothing is left to do for it.
    void voice_left_out();
    // The encoder run of part number `part` (from 0), which holds `voices` voices, has
    // done `percent` of its work (its own figure).
    void part_encoded(int part, int voices, std::int32_t percent);

    int voice_count() const { return voice_count_; }
    // Decoded or left out.
    int finished_count() const { return decoded_count_ + left_out_count_; }
    progress_display display() const;

private:
    int voice_count_;
    int decoded_count_ = 0;
    int left_out_count_ = 0;
    std::vector<int> part_percents_;
    long long encoded_voice_percents_ = 0;  // the voices of each part times its figure
};

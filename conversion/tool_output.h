#pragma once
// What the program reads in a tool's console output besides its progress: the
// error line that names why the tool failed.
#include "common/text.h"

// The decoder's own error lines that the user is told in plain words.
inline constexpr char decoder_write_error[] = "Error: could not write output file";
inline constexpr char decoder_no_voice_error[] = "Error: no voice packet in input file";

// Collects a tool's output across chunks and keeps its first line that begins
// with "Error:" (without the line end), which then names the failure.
class error_line_finder {
public:
    void add_output(const Text& output);
    // The line is complete once its line end arrived or the output has ended.
    Text first_error_line() const;

private:
    Text pending_line_;
    Text error_line_;
    bool found_ = false;
};

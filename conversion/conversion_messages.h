#pragma once
// The texts of the conversion's message boxes. Each ends in blanks and the
// contact note; all share one title and the stop icon.
#include "common/text.h"

inline constexpr int message_box_style = 16;  // MB_ICONHAND, one OK button

Text message_title();
// A message of our own: the blanks and the contact note after its body.
Text with_contact_note(const Text& body, int blank_count);
Text empty_path_message();
Text not_silk_message();
Text missing_file_message(const Text& path);
Text completed_message();
Text failed_message(const Text& reason);
// The box of "关于 Velmora…": the program's version, its licence, and the LAME it
// carries, by the Debian version of LAME's source package (such as 3.100-6).
Text about_message(const Text& version, const Text& lame_source_version);

// Why a conversion failed, shown after "转换失败".
Text tool_not_started_reason(const Text& tool_name);
Text tool_exit_status_reason(const Text& tool_name, unsigned long exit_status);
Text no_audio_reason();
// The decoder found no packet that holds voice: a header alone, or a stream
// broken from its first length field on.
Text unreadable_voice_reason();
// Why path could not be written, in the user's words, from the system's error
// code: a full disk, a folder that refuses writes, a file another program holds.
Text write_failure_reason(unsigned long system_error, const Text& path);
Text no_mp3_reason();
Text tools_not_written_reason();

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

#pragma once
// Every text the conversion shows: its message boxes, their reasons, the batch's
// caption, summary and failure list. The boxes of one conversion end in blanks
// and the contact note and share one title.
#include <vector>

#include "common/text.h"
#include "conversion/conversion_plan.h"

inline constexpr int message_box_style = 16;  // MB_ICONHAND, one OK button
// The boxes of a batch and the About box are not errors unless something failed.
inline constexpr int information_box_style = 0x40;  // MB_ICONINFORMATION, one OK button
inline constexpr int warning_box_style = 0x30;  // MB_ICONWARNING, one OK button

Text message_title();
// A message of our own: the blanks and the contact note after its body.
Text with_contact_note(const Text& body, int blank_count);
Text empty_path_message();
Text not_silk_message();
Text missing_file_reason();
Text missing_file_message(const Text& path);
Text completed_message();
Text failed_message(const Text& reason);
// One file that another running Velmora is converting at this moment.
Text converting_elsewhere_message(const Text& path);
// The box of "关于 Velmora…": the program's version, what it converts, the licences
// of its own work, of LAME (by the Debian version of LAME's source package, such as
// 3.100-6) and of opencore-amr, and where their texts are.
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
// Code 0: the system names no cause.
Text write_failure_reason(unsigned long system_error, const Text& path);
// The same for a file the conversion of mp3 keeps in the temporary folder: the
// user sees only the MP3, so the reason names it and says that the fault is the
// temporary folder's.
Text temporary_folder_failure_reason(unsigned long system_error, const Text& mp3, const Text& temporary_folder);
// Why the file at path could not be read, from the system's error code: another
// program holds it, no permission to read it, or the system's own code.
Text read_failure_reason(unsigned long system_error, const Text& path);
// The voice file's size or last-write time changed while it was converted: the
// MP3 would hold only part of it.
Text voice_changed_reason(const Text& path);
Text no_mp3_reason();
Text tools_not_written_reason();

// The window's caption while a batch runs: the files finished of all, "Velmora — 3/120".
Text batch_caption(int finished, int total);
// The closing message of a batch without its contact note: the counts, and the
// first few failures with their reasons. The list file names every failure;
// without a path (it could be written nowhere) the message names none.
Text batch_summary_text(const skipped_counts& skipped, int converted, const std::vector<conversion_failure>& failures,
                        const Text& failure_list_path);
// The summary's icon: a warning when something failed.
int batch_summary_style(const std::vector<conversion_failure>& failures);

// The window's caption while a merge runs: the messages done of all, "Velmora — 合并 3/60".
Text merge_caption(int finished, int total);
// Why a merge made no MP3 when not one voice could be decoded.
Text no_voice_to_merge_reason();
// The closing message of a merge without its contact note: the MP3 and its CUE
// sheet, or why there is none; the files that were no voice; the voices left out.
Text merge_summary_text(const merge_result& result, int not_a_voice, const std::vector<conversion_failure>& failures,
                        const Text& failure_list_path);
// A warning when something failed or no MP3 was made.
int merge_summary_style(const merge_result& result, const std::vector<conversion_failure>& failures);
// The failure list's file content: UTF-8 with a byte order mark, a line for each
// failure with the path and the reason apart by a tab.
Text failure_list_text(const std::vector<conversion_failure>& failures);

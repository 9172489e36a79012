#pragma once
// The names and command lines one conversion works with. Portable: no system calls.
#include "common/text.h"

inline constexpr char decoder_tool_name[] = "z3oro.exe";
inline constexpr char encoder_tool_name[] = "v3vid.exe";
inline constexpr char encoder_licence_name[] = "LAME-LICENSE.txt";  // beside the encoder

// The folder part of a path, without the backslash that ends it; the bare drive
// (C:) for a file in a drive's root, and the empty text when there is no backslash.
Text directory_of(const Text& path);

// folder + "\" + name.
Text path_in_directory(const Text& directory, const Text& name);

// The input path with the extension of its file name replaced by ".mp3", or with
// ".mp3" added when the file name has none. Dots in folder names do not count.
// When that would be the input itself (x.mp3, X.MP3), ".mp3" follows the whole
// name: x.mp3.mp3.
Text mp3_path_for(const Text& input_path);

// What a file that is still being written is called (temporary PCM, MP3 before
// its rename): a killed run leaves such files, which later runs recognise, never
// take as input, and remove once they are old.
inline constexpr char partial_file_prefix[] = "~velmora-";
inline constexpr char partial_file_suffix[] = ".part";
bool is_partial_file_name(const Text& name);

// The path in the form the system takes beyond its old limit of 260 characters
// (\\?\C:\..., \\?\UNC\server\share\...), for a full path that comes near that
// limit; other paths as they are. Slashes become backslashes in that form,
// which the system no longer reads for it.
Text extended_length_path(const Text& path);

// A path between double quotes, so a blank in it does not split the argument.
Text quoted(const Text& path);

// The files of both command lines go in their extended-length form when long.
Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path);

// The decoder writes 16-bit mono samples at 24000 Hz; the encoder is told so.
Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path);

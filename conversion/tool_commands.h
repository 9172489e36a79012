#pragma once
// The two carried tools: their file names and the command lines they are run with.
// Portable: no system calls.
#include "common/text.h"

inline constexpr char decoder_tool_name[] = "z3oro.exe";
inline constexpr char encoder_tool_name[] = "v3vid.exe";
inline constexpr char encoder_licence_name[] = "LAME-LICENSE.txt";  // beside the encoder

// The files of both command lines go in their extended-length form when long.
Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path);

// The decoder writes 16-bit mono samples at 24000 Hz; the encoder is told so.
Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path);

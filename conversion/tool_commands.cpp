#include "conversion/tool_commands.h"

#include "common/path_rules.h"

Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path)
{
    return quoted(decoder_path) + " " + quoted(extended_length_path(input_path)) + " "
        + quoted(extended_length_path(pcm_path));
}

Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path)
{
    return quoted(encoder_path) + " -r -s 24000 -m m " + quoted(extended_length_path(pcm_path)) + " "
        + quoted(extended_length_path(mp3_path));
}

#include "conversion/tool_commands.h"

#include <utility>

#include "common/path_rules.h"

Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path)
{
    return quoted(decoder_path) + " " + quoted(extended_length_path(input_path)) + " "
        + quoted(extended_length_path(pcm_path));
}

mp3_tag tag_for_voice(const Text& voice_path, const file_stamp& voice, int local_year)
{
    const Text folder = file_name_of(directory_of(voice_path));
    return {file_stem_of(voice_path),
            // A drive's root has no folder name to give.
            folder.ends_with(':') ? Text() : folder,
            local_year > 0 ? std::to_string(local_year) : Text(),
            voice_record_text({file_name_of(voice_path), voice})};
}

namespace {
// Windows names hold no double quotes, so quoting keeps each text one argument.
// "--id3v2-utf16" comes first: it makes the texts after it Unicode; no ID3v1 tag,
// which could only hold a mangled copy of them.
Text tag_options(const mp3_tag& tag)
{
    Text options;
    for (const auto& [option, value] : {std::pair{" --tt ", tag.title}, std::pair{" --tl ", tag.album},
                                        std::pair{" --ty ", tag.year}})
        if (!value.empty())
            options += option + quoted(value);
    if (!tag.voice_record.empty())
        options += " --tv " + quoted(Text("TXXX=") + voice_record_description + "=" + tag.voice_record);
    return options.empty() ? options : " --id3v2-utf16 --id3v2-only" + options;
}
}  // namespace

Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path, const mp3_tag& tag)
{
    return quoted(encoder_path) + " -r -s " + std::to_string(pcm_sample_rate) + " -m m" + tag_options(tag) + " "
        + quoted(extended_length_path(pcm_path)) + " " + quoted(extended_length_path(mp3_path));
}

std::int64_t encoded_frame_count(std::int64_t samples)
{
    return (samples + samples_per_mp3_frame - 1) / samples_per_mp3_frame + 2;
}

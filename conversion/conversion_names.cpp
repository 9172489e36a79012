#include "conversion/conversion_names.h"

#include <algorithm>

#include "common/unicode.h"

namespace {
// The position just after the last backslash. UTF-8 never uses a byte below 0x80
// inside a character, so a byte search finds only real backslashes and dots.
Text::size_type file_name_start(const Text& path)
{
    const auto last_backslash = path.rfind('\\');
    return last_backslash == Text::npos ? 0 : last_backslash + 1;
}

bool same_ignoring_ascii_case(const Text& a, const Text& b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return fold_ascii_case(x) == fold_ascii_case(y); });
}
}  // namespace

Text directory_of(const Text& path)
{
    const auto start = file_name_start(path);
    return start == 0 ? Text() : path.substr(0, start - 1);
}

Text path_in_directory(const Text& directory, const Text& name)
{
    return directory + "\\" + name;
}

Text mp3_path_for(const Text& input_path)
{
    const auto name_start = file_name_start(input_path);
    const auto dot = input_path.rfind('.');
    const bool has_extension = dot != Text::npos && dot > name_start;
    const Text mp3 = (has_extension ? input_path.substr(0, dot) : input_path) + ".mp3";
    // A voice file that is itself named *.mp3 must never be replaced by its own MP3.
    return same_ignoring_ascii_case(mp3, input_path) ? input_path + ".mp3" : mp3;
}

bool is_partial_file_name(const Text& name)
{
    const Text prefix = partial_file_prefix;
    const Text suffix = partial_file_suffix;
    return name.size() >= prefix.size() + suffix.size()
        && same_ignoring_ascii_case(name.substr(0, prefix.size()), prefix)
        && same_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
}

Text extended_length_path(const Text& path)
{
    // CreateDirectory's limit, 12 below that of files, so that a name fits after a folder.
    constexpr std::size_t longest_plain_path = 247;
    const std::size_t utf16_length = utf16_from_utf8(path, invalid_sequences::replace)->size();
    if (utf16_length <= longest_plain_path || path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\"))
        return path;
    Text backslashed = path;
    std::ranges::replace(backslashed, '/', '\\');
    const bool drive_path = backslashed.size() >= 3 && backslashed[1] == ':' && backslashed[2] == '\\';
    if (drive_path)
        return "\\\\?\\" + backslashed;
    if (backslashed.starts_with("\\\\"))
        return "\\\\?\\UNC\\" + backslashed.substr(2);
    return path;
}

Text quoted(const Text& path)
{
    return "\"" + path + "\"";
}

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

#include "conversion/conversion_names.h"

#include <algorithm>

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

constexpr char silk_magic[] = "#!SILK_V3";
constexpr char amr_magics[][10] = {"#!AMR\n", "#!AMR-WB\n"};

bool has_silk_header(const Text& first_bytes)
{
    const Text magic = silk_magic;
    const bool leading_byte = !first_bytes.empty() && first_bytes[0] == '\x02';
    return first_bytes.compare(leading_byte ? 1 : 0, magic.size(), magic) == 0;
}

bool has_amr_header(const Text& first_bytes)
{
    return std::ranges::any_of(amr_magics, [&](const char* magic) { return first_bytes.starts_with(magic); });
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

Text quoted(const Text& path)
{
    return "\"" + path + "\"";
}

Text decoder_command_line(const Text& decoder_path, const Text& input_path, const Text& pcm_path)
{
    return quoted(decoder_path) + " " + quoted(input_path) + " " + quoted(pcm_path);
}

Text encoder_command_line(const Text& encoder_path, const Text& pcm_path, const Text& mp3_path)
{
    return quoted(encoder_path) + " -r -s 24000 -m m " + quoted(pcm_path) + " " + quoted(mp3_path);
}

bool has_voice_header(const Text& first_bytes)
{
    return has_silk_header(first_bytes) || has_amr_header(first_bytes);
}

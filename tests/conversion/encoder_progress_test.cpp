// Debian's own LAME 3.100 prints the progress that v3vid.exe prints; its real
// output, captured here, goes through the display in reads of every size.
#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "conversion/tool_commands.h"
#include "tests/conversion/encoder_progress.h"

namespace {
Text console_output_of(const Text& command_line)
{
    Text output;
    FILE* pipe = popen((command_line + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    return output;
}

TEST(encoder_progress, the_bar_shows_only_printed_figures_never_goes_back_and_ends_at_100)
{
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-progress-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Text pcm = (folder / "tone.pcm").string();
    std::ofstream(pcm, std::ios::binary) << tone_pcm(60);
    const Text output = console_output_of(encoder_command_line("lame", pcm, (folder / "tone.mp3").string()));
    std::filesystem::remove_all(folder);
    expect_truthful_progress_at_every_read_size(output);
}
}  // namespace

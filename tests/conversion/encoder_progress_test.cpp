// Debian's own LAME 3.100 prints the progress that v3vid.exe prints; its real
// output, captured here, goes through the display in reads of every size.
#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "conversion/tool_commands.h"
#include "tests/conversion/encoder_progress.h"

namespace {
// Standard error is folded into standard output, so the capture holds all the encoder printed, in
// the order it was written. When popen fails, an empty text comes back.
Text console_output_of(const Text& command_line)
{
    Text output;
    FILE* pipe = popen((command_line + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    // Reads 4096-byte blocks until fread returns 0. pclose, which waits for the command to end,
    // comes only after the pipe is drained.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    // A nonzero status fails the test, but the output is still returned so the later checks can
    // show it.
    EXPECT_EQ(status, 0) << output;
    return output;
}

TEST(encoder_progress, the_bar_shows_only_printed_figures_never_goes_back_and_ends_at_100)
{
    // The process id keeps parallel runs apart. The folder is removed before the checks, so a
    // failed check leaves nothing behind.
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-progress-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Text pcm = (folder / "tone.pcm").string();
    // 60 seconds give 1,440,000 samples, or 2,880,000 bytes.
    std::ofstream(pcm, std::ios::binary) << tone_pcm(60);
    const Text output = console_output_of(encoder_command_line("lame", pcm, (folder / "tone.mp3").string()));
    std::filesystem::remove_all(folder);
    expect_truthful_progress_at_every_read_size(output);
}
// Frames one after another from the first "\xFF\xF?" on, each as long as its header says (MPEG-2 layer III).
std::int64_t mpeg2_frames_in(const Text& mp3)
{
    // Indexed by the high four bits of the third header byte. Index 0 and index 15 give 0, which
    // ends the walk with -1.
    constexpr int kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    constexpr int rates[4] = {22050, 24000, 16000, 0};
    std::int64_t frames = 0;
    for (std::size_t at = 0; at + 4 <= mp3.size(); ++frames) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(mp3[at + i]); };
        // The mask 0xFE ignores the lowest bit, so both 0xF2 and 0xF3 pass. Any other pair of
        // bytes where a frame should start gives -1.
        if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xF2)
            return -1;
        const int bitrate = kbps[byte(2) >> 4] * 1000;
        const int rate = rates[(byte(2) >> 2) & 3];
        if (bitrate == 0 || rate == 0)
            return -1;
        // The frame length is 72 * bitrate / rate plus the padding bit. For example, 64 kbps at
        // 24000 Hz gives 72 * 64000 / 24000 = 192 bytes, or 193 when padded.
        at += 72 * bitrate / rate + ((byte(2) >> 1) & 1);
    }
    return frames;
}

TEST(encoder_frames, are_those_the_samples_fill_and_two_more_whatever_the_length)
{
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-frames-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const Text pcm = (folder / "tone.pcm").string();
    const Text mp3 = (folder / "tone.mp3").string();
    const Text tone = tone_pcm(61);
    // Counts on either side of 576 samples, and just past and at a whole minute, each compared
    // with what encoded_frame_count predicts.
    for (const std::int64_t samples : {1LL, 575LL, 576LL, 577LL, 24000LL * 60 + 5, 24000LL * 61}) {
        // tone_pcm(61) is long enough for the largest count, 24000 * 61 samples.
        std::ofstream(pcm, std::ios::binary) << tone.substr(0, samples * pcm_bytes_per_sample);
        console_output_of(encoder_command_line("lame", pcm, mp3));
        std::ifstream file(mp3, std::ios::binary);
        const Text bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(mpeg2_frames_in(bytes), encoded_frame_count(samples)) << samples;
    }
    std::filesystem::remove_all(folder);
}
}  // namespace

#pragma once
// The progress display against an encoder's real console output: the output is
// handed over in reads of every size from 1 to 300 bytes, as a pipe may deliver
// it, and each read is shown as the tool runner shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <string>

#include "conversion/progress_display.h"

// Raw 16-bit mono samples at 24000 Hz: a rising tone long enough for LAME to
// report its progress a few dozen times (it does so every 100 frames).
inline ByteBlock tone_pcm(int seconds)
{
    ByteBlock pcm;
    const int samples = seconds * 24000;
    for (int i = 0; i < samples; ++i) {
        const auto sample = static_cast<std::int16_t>(9000 * std::sin(0.02 * i + 0.000001 * i * i));
        pcm.push_back(static_cast<char>(sample & 0xFF));
        pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    return pcm;
}

// The label LAME's own formats " (%2d%%)|" and "(%3.3d%%)|" lead to, with the
// figure each stands for, as printed in this output.
inline std::map<Text, std::int32_t> printed_figure_labels(const Text& output)
{
    static const std::regex figure(R"(\(( [0-9]|[0-9]{2}|[0-9]{3})%\)\|)");
    std::map<Text, std::int32_t> labels;
    for (auto found = std::sregex_iterator(output.begin(), output.end(), figure); found != std::sregex_iterator();
         ++found)
        labels[(*found)[1].str() + " %"] = std::stoi((*found)[1].str());
    return labels;
}

inline void expect_truthful_progress_at_every_read_size(const Text& output)
{
    const auto printed = printed_figure_labels(output);
    ASSERT_TRUE(printed.contains("100 %")) << "the encoder printed no final figure:\n" << output;
    ASSERT_GE(printed.size(), 10u) << "too few figures to tell anything:\n" << output;
    for (std::size_t read_size = 1; read_size <= 300; ++read_size) {
        SCOPED_TRACE("reads of " + std::to_string(read_size) + " bytes");
        progress_reader reader;
        std::int32_t bar = 0;
        for (std::size_t start = 0; start < output.size(); start += read_size) {
            const auto display = reader.display_for(output.substr(start, read_size));
            if (!display)
                continue;
            const bool no_figure_yet = bar == 0 && display->caption == " %" && display->position == 0;
            ASSERT_TRUE(no_figure_yet || printed.contains(display->caption))
                << "label \"" << display->caption << "\" at byte " << start;
            ASSERT_TRUE(no_figure_yet || printed.at(display->caption) == display->position)
                << "bar " << display->position << " under the label \"" << display->caption << "\"";
            ASSERT_GE(display->position, bar) << "the bar went back at byte " << start;
            bar = display->position;
        }
        EXPECT_EQ(bar, 100);
    }
}

#include "conversion/progress_display.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {
constexpr char label_suffix[] = " %";
// What the decoders take of a merge's whole time; the encoder runs take the rest.
constexpr long long decoding_share_percent = 20;

progress_display percent_display(std::int32_t percent)
{
    return {percent, std::to_string(percent) + label_suffix};
}

Text with_quotes_resolved(const Text& marker)
{
    return replace_text(marker, "#引号", "\"", true);
}

// What LAME prints between "(" and "%)": a whole number right-aligned with blanks.
bool is_percentage_figure(const Text& figure)
{
    const auto first_digit = figure.find_first_not_of(' ');
    return first_digit != Text::npos && figure.find_first_not_of("0123456789", first_digit) == Text::npos;
}

// The chunk's last figure, each taken from its own "(": a remark such as LAME's
// "(12x)" never lends its opening to a later "%)". Empty when there is none.
Text last_percentage_figure(const Text& chunk_text)
{
    Text last;
    for (int open = find_text(chunk_text, "("); open != -1; open = find_text(chunk_text, "(", open + 1)) {
        Text candidate = text_between(chunk_text, "(", "%)", open, false);
        if (is_percentage_figure(candidate))
            last = std::move(candidate);
    }
    return last;
}

bool holds_parentheses(const Text& chunk_text)
{
    return find_text(chunk_text, "(") != -1 && find_text(chunk_text, ")") != -1;
}

// The end of the chunk from its last "(" on, when it may still become a figure:
// blanks and digits, perhaps the "%" too, and never longer than a figure can be.
Text unfinished_figure(const Text& chunk)
{
    constexpr Text::size_type longest = 12;
    const auto open = chunk.rfind('(');
    if (open == Text::npos || chunk.size() - open > longest)
        return Text();
    Text tail = chunk.substr(open);
    const auto end = tail.ends_with('%') ? tail.size() - 1 : tail.size();
    return tail.find_first_not_of(" 0123456789", 1) < end ? Text() : tail;
}

// A figure beyond the 32-bit range lands at its top rather than being undefined.
std::int32_t position_from_figure(const Text& figure)
{
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    const double value = text_to_number(figure);
    return value >= highest ? highest : static_cast<std::int32_t>(value);
}
}  // namespace

Text text_between(const Text& text, const Text& start_marker, const Text& end_marker, int start_position,
                  bool ignore_case)
{
    const Text start = with_quotes_resolved(start_marker);
    const Text end = with_quotes_resolved(end_marker);
    int p = find_text(text, start, start_position, ignore_case);
    if (p != -1)
        p += text_length(start);
    const int q = find_text(text, end, p, ignore_case);
    if (p == -1 || q == -1)
        return Text();
    return text_mid(text, p, q - p);
}

std::optional<progress_display> display_for_chunk(const Text& chunk)
{
    const Text chunk_text = bytes_to_text(chunk);
    if (!holds_parentheses(chunk_text))
        return std::nullopt;
    const Text figure = last_percentage_figure(chunk_text);
    return progress_display{position_from_figure(figure), concat_text(figure, label_suffix)};
}

std::optional<progress_display> progress_reader::display_for(const Text& chunk)
{
    const Text joined = unfinished_figure_ + chunk;
    unfinished_figure_ = unfinished_figure(joined);
    return display_for_chunk(joined);
}

batch_progress::batch_progress(int file_count) : file_percents_(std::max(file_count, 0), 0) { }

void batch_progress::file_progressed(int position, std::int32_t percent)
{
    raise(position, std::clamp(percent, 0, 100));
}

void batch_progress::file_finished(int position)
{
    raise(position, 100);
    ++finished_count_;
}

void batch_progress::raise(int position, int percent)
{
    int& file_percent = file_percents_.at(position - 1);
    if (percent <= file_percent)
        return;
    percent_sum_ += percent - file_percent;
    file_percent = percent;
}

progress_display batch_progress::display() const
{
    return percent_display(file_percents_.empty() ? 0 : static_cast<std::int32_t>(percent_sum_ / file_count()));
}

merge_progress::merge_progress(int voice_count) : voice_count_(std::max(voice_count, 0)) { }

void merge_progress::voice_decoded()
{
    if (finished_count() < voice_count_)
        ++decoded_count_;
}

void merge_progress::voice_left_out()
{
    if (finished_count() < voice_count_)
        ++left_out_count_;
}

void merge_progress::part_encoded(int part, int voices, std::int32_t percent)
{
    if (part < 0)
        return;
    if (static_cast<std::size_t>(part) >= part_percents_.size())
        part_percents_.resize(part + 1, 0);
    const int raised = std::clamp(percent, 0, 100);
    if (raised <= part_percents_[part])
        return;
    encoded_voice_percents_ += static_cast<long long>(voices) * (raised - part_percents_[part]);
    part_percents_[part] = raised;
}

progress_display merge_progress::display() const
{
    if (voice_count_ == 0)
        return percent_display(100);
    // In voice-percents: decoding a voice is one share, encoding it the rest.
    const long long done = finished_count() * 100LL * decoding_share_percent
        + left_out_count_ * 100LL * (100 - decoding_share_percent)
        + encoded_voice_percents_ * (100 - decoding_share_percent);
    const long long whole = voice_count_ * 100LL * 100;
    return percent_display(static_cast<std::int32_t>(std::min(done * 100 / whole, 100LL)));
}

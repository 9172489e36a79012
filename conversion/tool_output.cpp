/*
 * Scans a tool's console output, which arrives in arbitrary chunks, for the first line that begins
 * with "Error:". A partial line is carried across calls in pending_line_.
 */
#include "conversion/tool_output.h"

namespace {
constexpr char error_prefix[] = "Error:";
constexpr Text::size_type error_prefix_length = sizeof error_prefix - 1;

bool is_error_line(const Text& line)
{
    return line.starts_with(error_prefix);
}

// Only the start of a line tells whether it is wanted; the rest of an unwanted
// one is not kept.
bool is_unwanted_line(const Text& line)
{
    // A line is dropped once it has as many bytes as the prefix without starting with it. For
    // example, a progress line stops growing at "Packet".
    return line.size() >= error_prefix_length && !is_error_line(line);
}

Text without_line_end(Text line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}
}  // namespace

void error_line_finder::add_output(const Text& output)
{
    for (char byte : output) {
        // Once the first error line is found, all later output is ignored.
        if (found_)
            return;
        if (!is_unwanted_line(pending_line_))
            pending_line_ += byte;
        if (byte != '\n')
            continue;
        if (is_error_line(pending_line_)) {
            error_line_ = without_line_end(pending_line_);
            found_ = true;
        }
        pending_line_.clear();
    }
}

Text error_line_finder::first_error_line() const
{
    if (found_)
        return error_line_;
    // Output that ended without a line end can still leave an error line pending, and that line is
    // returned.
    return is_error_line(pending_line_) ? without_line_end(pending_line_) : Text();
}

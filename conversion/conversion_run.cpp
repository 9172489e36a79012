/*
 * Runs a plan's conversions on the window's thread through a tool_work object handed to
 * run_tool_with_progress, with each call to advance being one step. A step first records the
 * conversions whose tool has ended, then starts new ones until the parallel limit is reached, then
 * passes waiting tool output to a display. In a batch, batch_display gives each file position its
 * own forwarding_view, and their percentages feed one batch_progress that is shown on the bar, the
 * label and the caption; a single file's output goes to the window directly. Before anything
 * starts, partial files left by killed runs are removed. Closing the window destroys the running
 * conversions, and their destructors remove their temporary files.
 */
#include "conversion/conversion_run.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <list>
#include <memory>
#include <set>

#include "common/path_rules.h"
#include "conversion/conversion_messages.h"
#include "conversion/file_conversion.h"
#include "conversion/file_operations.h"
#include "conversion/forwarding_view.h"
#include "conversion/progress_display.h"
#include "conversion/tool_runner.h"

namespace {
// The upper bound on parallel_conversions, however many processors the process may use.
constexpr int most_parallel_conversions = 4;

// A batch on the window: the bar and the label show the whole batch's progress, the
// caption how many files have finished.
class batch_display {
public:
    // Positions run from 1 to file_count, the same numbers file_conversion gets from next_ + 1,
    // and file_view maps position p to file_views_[p - 1].
    batch_display(conversion_view& window, int file_count) : window_(window), progress_(file_count)
    {
        // The vector never grows after this loop, so the pointers that file_view hands out stay
        // valid for the whole run.
        file_views_.reserve(file_count);
        for (int position = 1; position <= file_count; ++position)
            file_views_.emplace_back(window, [this, position](std::int32_t percent) { file_progressed(position, percent); });
        window_.show_progress(progress_.display());
        show_caption();
    }
    // Each view's callback captures this, so a copy would still report to the original.
    batch_display(const batch_display&) = delete;
    batch_display& operator=(const batch_display&) = delete;

    conversion_view* file_view(int position) { return &file_views_[position - 1]; }

    // Folds one file's percentage into the batch total and redraws the bar and label; the caption
    // changes only when a file finishes.
    void file_progressed(int position, std::int32_t percent)
    {
        progress_.file_progressed(position, percent);
        window_.show_progress(progress_.display());
    }

    void file_finished(int position)
    {
        progress_.file_finished(position);
        window_.show_progress(progress_.display());
        show_caption();
    }

private:
    void show_caption()
    {
        window_.show_window_caption(batch_caption(progress_.finished_count(), progress_.file_count()));
    }

    conversion_view& window_;
    batch_progress progress_;
    std::vector<forwarding_view> file_views_;
};

class conversion_run final : public tool_work {
public:
    // conversions and tools are held by reference, so they must outlive the run, as they do in
    // run_conversions. A parallel of 0 or less becomes 1, so start_while_room always has room for
    // at least one conversion.
    conversion_run(const std::vector<planned_conversion>& conversions, const tool_paths& tools,
                   conversion_view& view, int parallel, bool is_batch)
        : conversions_(conversions), tools_(tools), view_(view), parallel_(std::max(parallel, 1)),
          batch_(is_batch ? std::make_unique<batch_display>(view, static_cast<int>(conversions.size())) : nullptr)
    {
    }

    // Ended tools are taken up first so that their slots are free before new conversions are
    // started in the same step.
    void advance() override
    {
        take_up_ended_tools();
        start_while_room();
        for (auto& conversion : running_)
            conversion->read_waiting_output(displayed(*conversion));
    }

    std::vector<void*> running_tools() const override
    {
        std::vector<void*> tools;
        for (const auto& conversion : running_)
            tools.push_back(conversion->tool_handle());
        return tools;
    }

    // Ends what still runs; its partial files go with it.
    run_outcome cancel()
    {
        running_.clear();
        outcome_.cancelled = true;
        return outcome_;
    }

    const run_outcome& outcome() const { return outcome_; }

private:
    void take_up_ended_tools()
    {
        // tool_ended may start the encoder after the decoder, so a conversion can still be running
        // afterwards; only one that has finished is recorded and erased, and erase returns the
        // next element.
        for (auto conversion = running_.begin(); conversion != running_.end();) {
            if ((*conversion)->tool_has_ended())
                (*conversion)->tool_ended(displayed(**conversion));
            if ((*conversion)->is_running()) {
                ++conversion;
                continue;
            }
            record(**conversion);
            conversion = running_.erase(conversion);
        }
    }

    void start_while_room()
    {
        // A conversion that finishes inside start (skipped or failed) is recorded at once and the
        // loop moves on, so one step can pass over many such files. For a single file the window
        // goes only to a conversion started while nothing else runs.
        while (static_cast<int>(running_.size()) < parallel_ && next_ < conversions_.size()) {
            auto conversion =
                std::make_unique<file_conversion>(conversions_[next_], static_cast<int>(next_) + 1, tools_);
            ++next_;
            conversion->start(batch_ ? batch_->file_view(conversion->position()) : running_.empty() ? &view_ : nullptr);
            if (conversion->is_running())
                running_.push_back(std::move(conversion));
            else
                record(*conversion);
        }
    }

    // A single file's tool output drives the bar and the label as it comes.
    conversion_view* displayed(const file_conversion& conversion)
    {
        // With parallel 1 the conversion at the front is the only one running, so it gets the
        // window; any other gets null. The caller always passes a member of running_, so running_
        // is not empty here.
        if (batch_)
            return batch_->file_view(conversion.position());
        return &conversion == running_.front().get() ? &view_ : nullptr;
    }

    // skipped_as points at one field of skipped_counts, which is incremented. conversions_before
    // is position - 1: the third conversion has position 3 and records 2.
    void record(const file_conversion& conversion)
    {
        if (conversion.succeeded())
            ++outcome_.converted;
        else if (conversion.skipped_as() != nullptr)
            ++(outcome_.skipped.*conversion.skipped_as());
        else
            outcome_.failures.push_back({conversion.planned().source, conversion.failure_reason(),
                                         static_cast<std::size_t>(conversion.position() - 1)});
        if (batch_)
            batch_->file_finished(conversion.position());
    }

    // Both references belong to the caller of run_conversions.
    const std::vector<planned_conversion>& conversions_;
    const tool_paths& tools_;
    conversion_view& view_;
    const int parallel_;
    std::unique_ptr<batch_display> batch_;  // none for a single file
    std::size_t next_ = 0;
    // A list, so erasing a finished conversion from the middle leaves the others in place; its
    // front is the one displayed for a single file.
    std::list<std::unique_ptr<file_conversion>> running_;  // the oldest first
    run_outcome outcome_;
};

// What killed runs left where this one writes: the user's temporary folder and
// the folders of the MP3s.
void remove_earlier_debris(const std::vector<planned_conversion>& conversions)
{
    // A set, so a folder shared by many MP3s is cleaned only once; an empty folder name is
    // skipped.
    std::set<Text> folders{temporary_directory()};
    for (const planned_conversion& conversion : conversions)
        folders.insert(directory_of(conversion.mp3));
    for (const Text& folder : folders)
        if (!folder.empty())
            remove_abandoned_partial_files(folder);
}
}  // namespace

// Counts the set bits of the affinity mask: mask 0b1011 gives 3, a mask with 16 bits gives 4. If
// the call fails, or the mask is 0, the result is 1.
int parallel_conversions()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || process_mask == 0)
        return 1;
    return std::min(std::popcount(static_cast<std::uint64_t>(process_mask)), most_parallel_conversions);
}

run_outcome run_conversions(const std::vector<planned_conversion>& conversions, const tool_paths& tools,
                            conversion_view& view, int parallel, bool is_batch)
{
    // The debris is removed before this run makes any partial file, so none of its own files can
    // be taken for debris.
    remove_earlier_debris(conversions);
    conversion_run run(conversions, tools, view, parallel, is_batch);
    if (run_tool_with_progress(run, view) == tool_run_end::window_closed)
        return run.cancel();
    return run.outcome();
}

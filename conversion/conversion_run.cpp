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
#include "conversion/tool_runner.h"

namespace {
constexpr int most_parallel_conversions = 4;

class conversion_run final : public tool_work {
public:
    conversion_run(const std::vector<planned_conversion>& conversions, const tool_paths& tools,
                   conversion_view& view, int parallel, bool show_batch_caption)
        : conversions_(conversions), tools_(tools), view_(view), show_batch_caption_(show_batch_caption),
          parallel_(std::max(parallel, 1))
    {
    }

    void advance() override
    {
        take_up_ended_tools();
        start_while_room();
        if (running_.empty())
            return;
        follow_oldest();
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
        while (static_cast<int>(running_.size()) < parallel_ && next_ < conversions_.size()) {
            auto conversion =
                std::make_unique<file_conversion>(conversions_[next_], static_cast<int>(next_) + 1, tools_);
            ++next_;
            conversion->start(running_.empty() ? &view_ : nullptr);
            if (conversion->is_running())
                running_.push_back(std::move(conversion));
            else
                record(*conversion);
        }
    }

    void follow_oldest()
    {
        const int position = running_.front()->position();
        if (position == shown_position_ || !show_batch_caption_)
            return;
        shown_position_ = position;
        view_.show_window_caption(batch_caption(position, static_cast<int>(conversions_.size())));
    }

    conversion_view* displayed(const file_conversion& conversion)
    {
        return &conversion == running_.front().get() ? &view_ : nullptr;
    }

    void record(const file_conversion& conversion)
    {
        if (conversion.succeeded())
            ++outcome_.converted;
        else if (conversion.skipped_as() != nullptr)
            ++(outcome_.skipped.*conversion.skipped_as());
        else
            outcome_.failures.push_back({conversion.planned().source, conversion.failure_reason()});
    }

    const std::vector<planned_conversion>& conversions_;
    const tool_paths& tools_;
    conversion_view& view_;
    const bool show_batch_caption_;
    const int parallel_;
    std::size_t next_ = 0;
    std::list<std::unique_ptr<file_conversion>> running_;  // the oldest first
    int shown_position_ = 0;
    run_outcome outcome_;
};

// What killed runs left where this one writes: the user's temporary folder and
// the folders of the MP3s.
void remove_earlier_debris(const std::vector<planned_conversion>& conversions)
{
    std::set<Text> folders{temporary_directory()};
    for (const planned_conversion& conversion : conversions)
        folders.insert(directory_of(conversion.mp3));
    for (const Text& folder : folders)
        if (!folder.empty())
            remove_abandoned_partial_files(folder);
}
}  // namespace

int parallel_conversions()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || process_mask == 0)
        return 1;
    return std::min(std::popcount(static_cast<std::uint64_t>(process_mask)), most_parallel_conversions);
}

run_outcome run_conversions(const std::vector<planned_conversion>& conversions, const tool_paths& tools,
                            conversion_view& view, int parallel, bool show_batch_caption)
{
    remove_earlier_debris(conversions);
    conversion_run run(conversions, tools, view, parallel, show_batch_caption);
    if (run_tool_with_progress(run, view) == tool_run_end::window_closed)
        return run.cancel();
    return run.outcome();
}

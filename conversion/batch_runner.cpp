/*
 * Runs a batch of conversions from the calling thread, keeping up to a set number of tool
 * processes alive at once and gathering counts and failure reasons into a batch_outcome. run_batch
 * first removes partial files that killed runs left in the temporary folder and the MP3 folders.
 * It then drives a batch_run loop: start conversions while there is room, give the progress view
 * only to the oldest running one, read each tool's waiting output, then block briefly on the
 * tools' handles and the thread's message queue. Closing the view cancels the batch, and whatever
 * still runs is dropped when the list is cleared.
 */
#include "conversion/batch_runner.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <list>
#include <memory>
#include <set>

#include "conversion/conversion_names.h"
#include "conversion/file_conversion.h"
#include "conversion/file_operations.h"
#include "conversion/process_events.h"

namespace {
// Upper bound on each wait, so output is read and the view checked at least this often even when
// no tool ends and no message arrives.
constexpr DWORD wake_interval_ms = 15;
// Cap applied by parallel_conversions, however many processors the affinity mask grants.
constexpr int most_parallel_conversions = 4;

class batch_run {
public:
    batch_run(const std::vector<batch_item>& items, const tool_paths& tools, progress_view& view, int parallel,
              const caption_listener& show_caption)
        : items_(items), tools_(tools), view_(view), show_caption_(show_caption), parallel_(std::max(parallel, 1))
    {
    }

    batch_outcome run()
    {
        while (!outcome_.cancelled) {
            start_while_room();
            // Empty only when every item has been started and each has finished or failed to
            // start, which also covers an empty item list.
            if (running_.empty())
                break;
            follow_oldest();
            for (auto& conversion : running_)
                conversion->read_waiting_output(displayed(*conversion));
            // Checked after the output is read, so a closed view ends the run before the next
            // wait; the outcome keeps the counts recorded so far.
            if (view_.is_closed()) {
                outcome_.cancelled = true;
                break;
            }
            wait_for_a_tool_or_a_message();
        }
        // Destroys the remaining conversions once the loop has left, whether the batch finished or
        // was cancelled.
        running_.clear();
        return outcome_;
    }

private:
    void start_while_room()
    {
        while (static_cast<int>(running_.size()) < parallel_ && next_ < items_.size()) {
            auto conversion = std::make_unique<file_conversion>(items_[next_], static_cast<int>(next_) + 1, tools_);
            ++next_;
            // Only a conversion started into an empty list becomes the oldest, so only it draws on
            // the view from its start.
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
        // shown_position_ starts at 0 and positions start at 1, so the first call always sets the
        // caption; later calls do so only when the oldest changes, e.g. to 3 of 120 after items 1
        // and 2 end.
        if (position == shown_position_ || !show_caption_)
            return;
        shown_position_ = position;
        show_caption_(batch_caption(position, static_cast<int>(items_.size())));
    }

    progress_view* displayed(const file_conversion& conversion)
    {
        return &conversion == running_.front().get() ? &view_ : nullptr;
    }

    void wait_for_a_tool_or_a_message()
    {
        std::vector<HANDLE> tools;
        for (const auto& conversion : running_)
            tools.push_back(static_cast<HANDLE>(conversion->tool_handle()));
        const DWORD woken_by = MsgWaitForMultipleObjects(static_cast<DWORD>(tools.size()), tools.data(), FALSE,
                                                         wake_interval_ms, QS_ALLINPUT);
        // A timeout, a queued message or a failed wait all land here, because WAIT_TIMEOUT and
        // WAIT_FAILED lie above every handle index; the window's messages are pumped and the loop
        // runs again.
        if (woken_by >= WAIT_OBJECT_0 + tools.size()) {
            process_events();
            return;
        }
        // Handles were gathered in list order, so the returned index is the position in running_;
        // when several tools ended, the lowest index is handled and the others signal on later
        // waits.
        auto ended = std::next(running_.begin(), woken_by - WAIT_OBJECT_0);
        (*ended)->tool_ended(displayed(**ended));
        // A conversion stays in the list for as long as is_running still holds after its tool
        // ended.
        if (!(*ended)->is_running()) {
            record(**ended);
            running_.erase(ended);
        }
    }

    void record(const file_conversion& conversion)
    {
        if (conversion.succeeded())
            ++outcome_.converted;
        else
            outcome_.failures.push_back({conversion.item().source, conversion.failure_reason()});
    }

    const std::vector<batch_item>& items_;
    const tool_paths& tools_;
    progress_view& view_;
    const caption_listener& show_caption_;
    const int parallel_;
    // Index of the next item to start; its 1-based position in the plan is next_ + 1.
    std::size_t next_ = 0;
    std::list<std::unique_ptr<file_conversion>> running_;  // the oldest first
    int shown_position_ = 0;
    batch_outcome outcome_;
};
}  // namespace

int parallel_conversions()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    // If the mask cannot be read, or grants nothing, conversions run one at a time.
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || process_mask == 0)
        return 1;
    // One conversion per processor bit in the mask, capped: a mask of 0b1011 gives 3, one of 0xFF
    // gives 4.
    return std::min(std::popcount(static_cast<std::uint64_t>(process_mask)), most_parallel_conversions);
}

namespace {
// What killed runs left where this one writes: the user's temporary folder and
// the folders of the MP3s.
void remove_earlier_debris(const std::vector<batch_item>& items)
{
    // The set drops repeated folders, so each is scanned once however many MP3s it holds; empty
    // entries from bare file names are skipped below.
    std::set<Text> folders{temporary_directory()};
    for (const batch_item& item : items)
        folders.insert(directory_of(item.mp3));
    for (const Text& folder : folders)
        if (!folder.empty())
            remove_abandoned_partial_files(folder);
}
}  // namespace

batch_outcome run_batch(const std::vector<batch_item>& items, const tool_paths& tools, progress_view& view,
                        int parallel, const caption_listener& show_caption)
{
    // Cleared before the batch starts, so none of this run's own partial files exist yet to be
    // removed.
    remove_earlier_debris(items);
    return batch_run(items, tools, view, parallel, show_caption).run();
}

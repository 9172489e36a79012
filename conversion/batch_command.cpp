/*
 * Handles the Convert button for batches: it decides whether the edit box names a batch, plans the
 * batch from the disk, converts the planned items with the deployed tools and reports counts and
 * failures in a message box. Requests that are not batches go to convert_button_clicked. Input is
 * disabled for the whole run and enabled again only when the run was not cancelled and the window
 * is still open.
 */
#include "conversion/batch_command.h"

#include "conversion/batch_disk.h"
#include "conversion/conversion_messages.h"
#include "conversion/conversion_names.h"
#include "conversion/convert_command.h"
#include "conversion/file_operations.h"

namespace {
constexpr char window_caption[] = "Velmora";

batch_outcome convert_all(const batch_plan& plan, batch_view& view)
{
    // An empty plan deploys no tools and reports zero conversions.
    if (plan.items.empty())
        return {};
    const auto tools = deploy_tools();
    if (tools)
        return run_batch(plan.items, *tools, view, parallel_conversions(),
                         [&view](const Text& caption) { view.show_window_caption(caption); });
    // When the tools could not be written, each planned item becomes a failure with the same
    // reason and nothing is converted.
    batch_outcome outcome;
    for (const batch_item& item : plan.items)
        outcome.failures.push_back({item.source, tools_not_written_reason()});
    return outcome;
}

// Beside the MP3s, or in the temporary folder when that folder takes no file.
// Gives where the list really is; empty when it could be written nowhere.
Text write_failure_list(const Text& preferred_path, const std::vector<batch_failure>& failures)
{
    const Text content = failure_list_text(failures);
    // The first path that can be written is used; when both fail, the summary names no list file.
    for (const Text& path : {preferred_path, path_in_directory(temporary_directory(), failure_list_name)})
        if (write_file(path, content))
            return path;
    return Text();
}

void report(const batch_plan& plan, const batch_outcome& outcome)
{
    // The planner's failures for missing paths come first, then the runner's, in both the list and
    // the message.
    std::vector<batch_failure> failures = plan.failures;
    failures.insert(failures.end(), outcome.failures.begin(), outcome.failures.end());
    batch_counts counts = plan.counts;
    counts.converted = outcome.converted;
    const Text list_path = failures.empty() ? Text() : write_failure_list(plan.failure_list_path, failures);
    message_box(with_contact_note(batch_summary_text(counts, failures, list_path), 4), message_box_style,
                message_title());
}
}  // namespace

void convert_files_clicked(batch_view& view)
{
    const Text text = view.path_text();
    const windows_disk disk;
    if (!is_batch_request(text, disk)) {
        convert_button_clicked(view);
        return;
    }
    // Input stays off through planning and conversion; the early return below leaves it off.
    view.set_input_enabled(false);
    const batch_plan plan = plan_batch(split_path_list(text), disk);
    const batch_outcome outcome = convert_all(plan, view);
    if (outcome.cancelled || view.is_closed())
        return;  // the window is gone: nobody is left to tell
    view.show_window_caption(window_caption);
    view.set_input_enabled(true);
    report(plan, outcome);
}

/*
 * Handles a click on "转换". It plans from the edit box's text on the real disk; a refusal is shown
 * in a box, with input still enabled. Otherwise it disables input, puts the tools in place, and
 * runs either a merge or one conversion per file. It then gives the window its caption and
 * controls back and reports: a single box for one file, or a summary with a failure list for a
 * batch or merge. When the window was closed, nothing is reported.
 */
#include "conversion/convert_command.h"

#include "common/path_rules.h"
#include "conversion/conversion_messages.h"
#include "conversion/conversion_run.h"
#include "conversion/file_operations.h"
#include "conversion/merge_run.h"
#include "conversion/message_box.h"
#include "conversion/windows_disk.h"

namespace {
// The batch run overwrote the caption with its progress; this restores it.
constexpr char window_caption[] = "Velmora";

void show_message(const Text& text)
{
    message_box(text, message_box_style, message_title());
}

// Any refusal not tested explicitly, not_a_voice among them, gets the not-SILK message.
Text refusal_message(const conversion_plan& plan)
{
    if (plan.refused == refusal::empty_path)
        return empty_path_message();
    if (plan.refused == refusal::missing_file)
        return missing_file_message(plan.refused_path);
    if (plan.refused == refusal::unreadable)
        return failed_message(plan.refused_reason);
    return not_silk_message();
}

// An empty plan returns an empty outcome without deploying tools. If deployment fails, every
// planned conversion becomes a failure with its own index as its place, so the batch summary lists
// each one.
run_outcome run_plan(const conversion_plan& plan, conversion_view& view)
{
    if (plan.conversions.empty())
        return {};
    const auto tools = deploy_tools();
    if (tools) {
        // A single file always runs alone, so its tool output can drive the bar.
        const int parallel = plan.single_file ? 1 : parallel_conversions();
        return run_conversions(plan.conversions, *tools, view, parallel, !plan.single_file);
    }
    run_outcome outcome;
    for (std::size_t index = 0; index < plan.conversions.size(); ++index)
        outcome.failures.push_back({plan.conversions[index].source, tools_not_written_reason(), index});
    return outcome;
}

merge_outcome run_merge_plan(const conversion_plan& plan, conversion_view& view)
{
    const auto tools = deploy_tools();
    if (tools)
        return run_merge(plan, *tools, view, parallel_conversions());
    merge_outcome outcome;
    outcome.result.failure_reason = tools_not_written_reason();
    return outcome;
}

// Beside the MP3s, or in the temporary folder when that folder takes no file.
// Gives where the list really is; empty when it could be written nowhere.
Text write_failure_list(const Text& preferred_path, const std::vector<conversion_failure>& failures)
{
    // The preferred path is tried first, then the temporary folder; the first write that succeeds
    // gives the returned path.
    const Text content = failure_list_text(failures);
    for (const Text& path : {preferred_path, path_in_directory(temporary_directory(), failure_list_name)})
        if (write_file(path, content))
            return path;
    return Text();
}

void report_single_file(const conversion_plan& plan, const run_outcome& outcome)
{
    // Failure comes first, then another instance holding the file; every other outcome, a skip
    // because the MP3 already exists included, reports completion.
    if (!outcome.failures.empty())
        show_message(failed_message(outcome.failures.front().reason));
    else if (outcome.skipped.converting_elsewhere > 0)
        show_message(converting_elsewhere_message(plan.conversions.front().source));
    else
        show_message(completed_message());
}

// Gives where the list of this run's failures is; empty when there is none.
Text keep_failure_list(const conversion_plan& plan, const std::vector<conversion_failure>& failures)
{
    if (!failures.empty())
        return write_failure_list(plan.failure_list_path, failures);
    if (!plan.failure_list_path.empty())
        delete_file(plan.failure_list_path);  // an earlier run's list would name files that are gone
    return Text();
}

void report_batch(const conversion_plan& plan, const run_outcome& outcome)
{
    const std::vector<conversion_failure> failures = failures_in_plan_order(plan, outcome.failures);
    const Text list_path = keep_failure_list(plan, failures);
    // Skips found while planning are added to those found when each file's turn came.
    skipped_counts skipped = plan.skipped;
    skipped += outcome.skipped;
    message_box(with_contact_note(batch_summary_text(skipped, outcome.converted, failures, list_path), 4),
                batch_summary_style(failures), message_title());
}

void report_merge(const conversion_plan& plan, const merge_outcome& outcome)
{
    const std::vector<conversion_failure> failures = failures_in_plan_order(plan, outcome.failures);
    const Text list_path = keep_failure_list(plan, failures);
    // Of the plan's skips, only files that were not voices are reported for a merge.
    message_box(with_contact_note(merge_summary_text(outcome.result, plan.skipped.not_a_voice, failures, list_path), 4),
                merge_summary_style(outcome.result, failures), message_title());
}

// After the run: false when the window is gone and nobody is left to tell;
// otherwise the window takes its own caption and its controls back.
bool window_is_back(const conversion_plan& plan, bool cancelled, conversion_view& view)
{
    // Cancelled or closed both mean the window is gone, and it must not be touched.
    if (cancelled || view.is_closed())
        return false;
    // Only a batch changed the caption.
    if (!plan.single_file)
        view.show_window_caption(window_caption);
    view.set_input_enabled(true);
    return true;
}
}  // namespace

void convert_button_clicked(conversion_view& view)
{
    // The text is read while input is still enabled; after a refusal the function returns without
    // ever disabling it.
    const conversion_plan plan = plan_conversions(view.path_text(), windows_disk(), view.merge_requested());
    if (plan.refused != refusal::none) {
        show_message(refusal_message(plan));
        return;
    }
    // Disabled before any tool runs, so the path cannot change and no second conversion can start.
    view.set_input_enabled(false);
    if (plan.merged) {
        const merge_outcome outcome = run_merge_plan(plan, view);
        if (window_is_back(plan, outcome.cancelled, view))
            report_merge(plan, outcome);
        return;
    }
    const run_outcome outcome = run_plan(plan, view);
    if (!window_is_back(plan, outcome.cancelled, view))
        return;
    if (plan.single_file)
        report_single_file(plan, outcome);
    else
        report_batch(plan, outcome);
}

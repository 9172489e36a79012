#include "conversion/convert_command.h"

#include "common/voice_formats.h"
#include "conversion/batch_plan.h"
#include "conversion/batch_runner.h"
#include "conversion/conversion_messages.h"
#include "conversion/conversion_names.h"
#include "conversion/file_operations.h"
#include "conversion/tool_deployment.h"

namespace {
conversion_result failed(const Text& reason)
{
    return {conversion_status::failed, Text(), reason};
}

conversion_result cancelled()
{
    return {conversion_status::cancelled, Text(), Text()};
}

void show_outcome(const conversion_result& result)
{
    const Text text =
        result.status == conversion_status::completed ? completed_message() : failed_message(result.failure_reason);
    message_box(text, message_box_style, message_title());
}
}  // namespace

input_check check_input(const Text& input_path)
{
    if (input_path.empty())
        return input_check::empty_path;
    if (!file_exists(input_path))
        return input_check::missing;
    if (!has_voice_header(read_file_head(input_path, voice_header_probe_size)))
        return input_check::not_silk;
    return input_check::usable;
}

conversion_result convert_one_file(const Text& input_path, progress_view& view)
{
    const auto tools = deploy_tools();
    if (!tools)
        return failed(tools_not_written_reason());
    const batch_item item{input_path, mp3_path_for(input_path)};
    const batch_outcome outcome = run_batch({item}, *tools, view, 1);
    if (outcome.cancelled)
        return cancelled();
    if (!outcome.failures.empty())
        return failed(outcome.failures.front().reason);
    return {conversion_status::completed, item.mp3, Text()};
}

void convert_button_clicked(conversion_view& view)
{
    const Text input_path = cleaned_path(view.path_text());
    switch (check_input(input_path)) {
    case input_check::empty_path:
        message_box(empty_path_message(), message_box_style, message_title());
        return;
    case input_check::missing:
        message_box(missing_file_message(input_path), message_box_style, message_title());
        return;
    case input_check::not_silk:
        message_box(not_silk_message(), message_box_style, message_title());
        return;
    case input_check::usable:
        break;
    }
    view.set_input_enabled(false);
    const conversion_result result = convert_one_file(input_path, view);
    if (result.status == conversion_status::cancelled || view.is_closed())
        return;  // the window is gone: nobody is left to tell
    view.set_input_enabled(true);
    show_outcome(result);
}

/*
 * Converts one voice file, advanced by its owner through start and tool_ended. start claims the
 * partial-file name, checks for an existing MP3, makes a temporary PCM and launches the decoder.
 * decoder_ended launches the encoder into a temporary file in the MP3's folder, and encoder_ended
 * checks that file, dates it and renames it into place. Each exit goes through fail or skip, which
 * set done_; the destructor ends the tool and deletes any temporary files left.
 */
#include "conversion/file_conversion.h"

#include "common/path_rules.h"
#include "conversion/conversion_messages.h"
#include "conversion/file_operations.h"
#include "conversion/tool_commands.h"

// An empty result means the run counts as a success: it started, printed no error line and exited
// with 0.
Text tool_failure_reason(const tool_run& run, const Text& tool_name, const Text& error_line)
{
    if (!run.started)
        return tool_not_started_reason(tool_name);
    if (!error_line.empty())
        return error_line;
    if (run.exit_status != 0)
        return tool_exit_status_reason(tool_name, run.exit_status);
    return Text();
}

// The decoder's own error lines are recognised first. A clean exit that left an empty or missing
// PCM still fails as having no audio.
Text decoder_failure_reason(const tool_run& run, const Text& error_line, const Text& pcm, const Text& mp3)
{
    if (error_line.starts_with(decoder_write_error))
        return temporary_folder_failure_reason(write_error_at(pcm), mp3, directory_of(pcm));
    if (error_line.starts_with(decoder_no_voice_error))
        return unreadable_voice_reason();
    if (Text reason = tool_failure_reason(run, decoder_tool_name, error_line); !reason.empty())
        return reason;
    if (file_size(pcm) <= 0)
        return no_audio_reason();
    return Text();
}

// failure_reason is set only on failure; the caller tests whether the path is empty.
Text new_pcm_file(const Text& mp3, Text& failure_reason)
{
    const Text pcm = new_temporary_file();
    if (pcm.empty())
        failure_reason = temporary_folder_failure_reason(last_system_error(), mp3, temporary_directory());
    return pcm;
}

// When write_error_at finds no error code for the path, the tool's reason is kept.
Text reason_for_write_failure(const Text& path, const Text& mp3, const Text& fallback)
{
    const unsigned long error = write_error_at(path);
    return error == 0 ? fallback : write_failure_reason(error, mp3);
}

file_conversion::file_conversion(const planned_conversion& planned, int position, const tool_paths& tools)
    : planned_(planned), position_(position), tools_(tools)
{
}

// The tool goes first, then the PCM and any partial MP3 not yet renamed. After success
// partial_mp3_ is empty, so the finished MP3 stays.
file_conversion::~file_conversion()
{
    tool_.reset();
    for (const Text& path : {pcm_, partial_mp3_})
        if (!path.empty())
            delete_file(path);
}


void file_conversion::start(conversion_view* view)
{
    // Taken before the partial file appears: a change made by anyone who waits for
    // the conversion to begin falls after it.
    source_stamp_ = stamp_of(planned_.source);
    const hold_result held = claim_.take(partial_file_path_for(planned_.mp3));
    // Read at once, before any other call can change the system's last error.
    const unsigned long claim_error = last_system_error();
    if (held == hold_result::held_by_another)
        return skip(&skipped_counts::converting_elsewhere);
    // Checked once the MP3 is ours: another program that made it renamed it into
    // place while it still held the partial file.
    if (!planned_.replaces_mp3 && file_exists(planned_.mp3))
        return skip(&skipped_counts::mp3_exists);
    // Checked after the existing-MP3 test, so an MP3 already there counts as a skip rather than a
    // failure.
    if (held == hold_result::failed)
        return fail(write_failure_reason(claim_error, planned_.mp3));
    Text reason;
    pcm_ = new_pcm_file(planned_.mp3, reason);
    if (pcm_.empty())
        return fail(reason);
    // The decoder's output is collected so that decoder_ended can find its first error line.
    start_tool(tools_.decoder, decoder_tool_name, decoder_command_line(tools_.decoder, planned_.source, pcm_), view,
               [this](const Text& chunk) { decoder_errors_.add_output(chunk); });
}

void file_conversion::tool_ended(conversion_view* view)
{
    // Only a started tool reaches here, so started is true.
    const tool_run run{true, tool_->finish(view)};
    tool_.reset();
    if (!encoding_)
        decoder_ended(run, view);
    else
        encoder_ended(run);
}

void file_conversion::decoder_ended(const tool_run& run, conversion_view* view)
{
    if (Text reason = decoder_failure_reason(run, decoder_errors_.first_error_line(), pcm_, planned_.mp3);
        !reason.empty())
        return fail(reason);
    // The MP3 takes its final name only when it is complete.
    partial_mp3_ = new_temporary_file(directory_of(planned_.mp3));
    if (partial_mp3_.empty())
        return fail(write_failure_reason(last_system_error(), planned_.mp3));
    // Set before the encoder starts, so the next tool_ended goes to encoder_ended; if the start
    // fails, fail marks the conversion done.
    encoding_ = true;
    // The tag uses the stamp taken in start, not the voice as it is now.
    const mp3_tag tag = tag_for_voice(planned_.source, source_stamp_, local_year_of(source_stamp_.last_write));
    start_tool(tools_.encoder, encoder_tool_name, encoder_command_line(tools_.encoder, pcm_, partial_mp3_, tag),
               view, {});
}

void file_conversion::encoder_ended(const tool_run& run)
{
    if (Text reason = tool_failure_reason(run, encoder_tool_name); !reason.empty())
        return fail(reason_for_write_failure(partial_mp3_, planned_.mp3, reason));
    if (file_size(partial_mp3_) <= 0)
        return fail(no_mp3_reason());
    // The voice was changed during the conversion, so the MP3 would not match it.
    if (stamp_of(planned_.source) != source_stamp_)
        return fail(voice_changed_reason(planned_.source));
    // Dated like its voice before it takes its name, so that it never shows the
    // time of the conversion. A volume that keeps no such times still gets the MP3.
    copy_file_times(planned_.source, partial_mp3_);
    if (!replace_file(partial_mp3_, planned_.mp3)) {
        const unsigned long error = last_system_error();
        return fail(reason_for_write_failure(planned_.mp3, planned_.mp3, write_failure_reason(error, planned_.mp3)));
    }
    // The partial file now carries the MP3's name, so the destructor must not delete anything at
    // the old name.
    partial_mp3_.clear();
    done_ = true;
}

void file_conversion::start_tool(const Text& tool, const Text& tool_name, const Text& command_line,
                                 conversion_view* view, output_listener listener)
{
    tool_ = std::make_unique<tool_process>(tool, command_line, std::move(listener));
    if (!tool_->started()) {
        tool_.reset();
        return fail(tool_not_started_reason(tool_name));
    }
    // The bar starts from 0 for each tool, so a single file shows the decoder's progress and then
    // the encoder's.
    if (view != nullptr)
        view->show_progress_position(0);
}

void file_conversion::fail(const Text& reason)
{
    failure_reason_ = reason;
    done_ = true;
}

// count is a pointer to one field of skipped_counts, which record increments.
void file_conversion::skip(int skipped_counts::*count)
{
    skipped_as_ = count;
    done_ = true;
}

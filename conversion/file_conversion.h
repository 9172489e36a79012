#pragma once
// One voice file on its way to its MP3: the decoder run, then the encoder run,
// each started when the one before has ended, and the MP3 put in place only
// when it is complete.
#include <memory>

#include "common/text.h"
#include "conversion/conversion_plan.h"
#include "conversion/conversion_view.h"
#include "conversion/file_operations.h"
#include "conversion/tool_deployment.h"
#include "conversion/tool_output.h"
#include "conversion/tool_runner.h"

// Why a tool run did not succeed (the tool's own "Error:" line when it printed
// one), or the empty text when it did.
Text tool_failure_reason(const tool_run& run, const Text& tool_name, const Text& error_line = Text());

// Why the file at path could not be written, in the user's words and told by the
// MP3: the partial files are names the user never sees. The fallback when the
// system names no cause any more.
Text reason_for_write_failure(const Text& path, const Text& mp3, const Text& fallback);

// Why a decoder run gave no PCM of the voice, told by the MP3 the user will see
// (a full temporary folder, a stream without voice, the tool's own error line or
// exit status); empty when the PCM holds the voice.
Text decoder_failure_reason(const tool_run& run, const Text& error_line, const Text& pcm, const Text& mp3);

// A new, empty file in the temporary folder for the decoder's PCM; empty, with
// the reason told by the MP3, when none could be made.
Text new_pcm_file(const Text& mp3, Text& failure_reason);

class file_conversion {
public:
    file_conversion(const planned_conversion& planned, int position, const tool_paths& tools);
    file_conversion(const file_conversion&) = delete;
    file_conversion& operator=(const file_conversion&) = delete;
    // Ends a running tool before its files go: a partial MP3 or PCM never stays.
    ~file_conversion();

    const planned_conversion& planned() const { return planned_; }
    int position() const { return position_; }
    const Text& failure_reason() const { return failure_reason_; }
    bool is_running() const { return tool_ != nullptr; }
    // Signalled once the running tool has ended.
    void* tool_handle() const { return tool_->handle(); }
    bool tool_has_ended() const { return tool_->has_ended(); }
    void read_waiting_output(conversion_view* view) { tool_->read_waiting_output(view); }

    // The decoder run; the view, when given, shows this file's progress.
    void start(conversion_view* view);
    // The running tool has ended: checks its outcome and starts the next one.
    void tool_ended(conversion_view* view);
    bool succeeded() const { return done_ && failure_reason_.empty() && skipped_as_ == nullptr; }
    // The count a file passed over adds to (another Velmora converts it, or has
    // made its MP3 since the plan); null for a file converted or failed.
    int skipped_counts::*skipped_as() const { return skipped_as_; }

private:
    void decoder_ended(const tool_run& run, conversion_view* view);
    void encoder_ended(const tool_run& run);
    void start_tool(const Text& tool, const Text& tool_name, const Text& command_line, conversion_view* view,
                    output_listener listener);
    void fail(const Text& reason);
    void skip(int skipped_counts::*count);

    planned_conversion planned_;
    int position_;
    const tool_paths& tools_;
    Text pcm_;
    Text partial_mp3_;
    Text failure_reason_;
    int skipped_counts::*skipped_as_ = nullptr;
    file_stamp source_stamp_;
    // The partial file named after the MP3, held from the start to the end:
    // another running Velmora that reaches this MP3 finds it taken and passes it over.
    exclusive_hold claim_;
    error_line_finder decoder_errors_;
    std::unique_ptr<tool_process> tool_;
    bool encoding_ = false;
    bool done_ = false;
};

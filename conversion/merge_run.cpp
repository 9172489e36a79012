#include "conversion/merge_run.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "common/path_rules.h"
#include "conversion/conversion_messages.h"
#include "conversion/cue_sheet.h"
#include "conversion/file_conversion.h"
#include "conversion/file_operations.h"
#include "conversion/forwarding_view.h"
#include "conversion/progress_display.h"
#include "conversion/tool_commands.h"
#include "conversion/tool_runner.h"

namespace {
// Names tried for the merged MP3 before giving up: name.mp3, "name (2).mp3", ….
constexpr int most_merge_file_numbers = 9999;

// One voice on its way into the merge: its decoder run into a PCM file of its own.
struct voice_part {
    voice_part(const planned_conversion& planned, std::size_t position) : voice(planned), position(position) { }
    ~voice_part()
    {
        decoder.reset();
        if (!pcm.empty())
            delete_file(pcm);
    }
    voice_part(const voice_part&) = delete;
    voice_part& operator=(const voice_part&) = delete;

    bool is_decoding() const { return decoder != nullptr; }

    const planned_conversion& voice;
    const std::size_t position;  // in the plan
    file_stamp stamp;  // taken before the decoder reads it
    Text pcm;
    error_line_finder errors;
    std::unique_ptr<tool_process> decoder;
    Text failure_reason;
    bool decoded = false;  // the decoder has ended, or never started
};

class merge_run final : public tool_work {
public:
    merge_run(const conversion_plan& plan, const tool_paths& tools, conversion_view& view, int parallel)
        : voices_(plan.conversions), target_(plan.merge_into), named_mp3_(merge_files_for(target_, 1).mp3),
          tools_(tools), view_(view), parallel_(std::max(parallel, 1)), progress_(static_cast<int>(voices_.size())),
          encoder_view_(view, [this](std::int32_t percent) {
              progress_.encoder_progressed(percent);
              show_progress();
          })
    {
        show_progress();
        show_caption();
    }
    merge_run(const merge_run&) = delete;
    merge_run& operator=(const merge_run&) = delete;

    ~merge_run()
    {
        parts_.clear();
        encoder_.reset();
        joined_.close();
        for (const Text& path : {joined_pcm_, partial_mp3_})
            if (!path.empty())
                delete_file(path);
    }

    void advance() override
    {
        if (stopped_)
            return;
        if (encoder_ != nullptr)
            return advance_encoder();
        if (joined_pcm_.empty() && !open_joined_pcm())
            return;
        take_up_ended_decoders();
        join_decoded_parts();
        start_decoders_while_room();
        if (!stopped_ && next_voice_ == voices_.size() && parts_.empty())
            start_encoder();
    }

    std::vector<void*> running_tools() const override
    {
        std::vector<void*> tools;
        if (encoder_ != nullptr)
            tools.push_back(encoder_->handle());
        for (const auto& part : parts_)
            if (part->is_decoding())
                tools.push_back(part->decoder->handle());
        return tools;
    }

    merge_outcome outcome() const { return outcome_; }

private:
    bool open_joined_pcm()
    {
        Text reason;
        joined_pcm_ = new_pcm_file(named_mp3_, reason);
        if (joined_pcm_.empty())
            return stop(reason);
        if (!joined_.open(joined_pcm_))
            return stop(temporary_folder_failure_reason(last_system_error(), named_mp3_, temporary_directory()));
        return true;
    }

    void take_up_ended_decoders()
    {
        for (const auto& part : parts_) {
            if (!part->is_decoding())
                continue;
            if (!part->decoder->has_ended()) {
                part->decoder->read_waiting_output(nullptr);
                continue;
            }
            const tool_run run{true, part->decoder->finish(nullptr)};
            part->decoder.reset();
            part->decoded = true;
            part->failure_reason = decoder_failure_reason(run, part->errors.first_error_line(), part->pcm, named_mp3_);
            if (part->failure_reason.empty() && stamp_of(part->voice.source) != part->stamp)
                part->failure_reason = voice_changed_reason(part->voice.source);
        }
    }

    // In the plan's order: a voice decoded early waits for those before it.
    void join_decoded_parts()
    {
        while (!stopped_ && !parts_.empty() && parts_.front()->decoded) {
            const voice_part& part = *parts_.front();
            if (!part.failure_reason.empty())
                outcome_.failures.push_back({part.voice.source, part.failure_reason, part.position});
            else if (!join(part))
                return;
            parts_.pop_front();
            progress_.voice_finished();
            show_progress();
            show_caption();
        }
    }

    // Each track starts where its message sounds in the MP3; the first at the MP3's
    // start, as players expect, with only the encoder's silence before the message.
    bool join(const voice_part& part)
    {
        if (!tracks_.empty()
            && !joined_.append_zeros(pause_after(joined_samples() + encoder_delay_samples, pcm_sample_rate)
                                     * pcm_bytes_per_sample))
            return stop(joined_write_failure());
        const std::int64_t start = tracks_.empty() ? 0 : joined_samples() + encoder_delay_samples;
        if (!joined_.append_file(part.pcm))
            return stop(joined_write_failure());
        tracks_.push_back({file_name_of(part.voice.source), local_time_text(part.stamp.last_write), start});
        last_voice_ = part.voice.source;
        last_voice_time_ = part.stamp.last_write;
        return true;
    }

    std::int64_t joined_samples() const { return joined_.size() / pcm_bytes_per_sample; }

    Text joined_write_failure() const
    {
        return temporary_folder_failure_reason(write_error_at(joined_pcm_), named_mp3_, directory_of(joined_pcm_));
    }

    // At most `parallel` voices are out at once, decoding or waiting for their turn,
    // so that the PCMs waiting in the temporary folder stay few.
    void start_decoders_while_room()
    {
        while (!stopped_ && static_cast<int>(parts_.size()) < parallel_ && next_voice_ < voices_.size()) {
            auto part = std::make_unique<voice_part>(voices_[next_voice_], next_voice_);
            ++next_voice_;
            start_decoder(*part);
            parts_.push_back(std::move(part));
        }
    }

    void start_decoder(voice_part& part)
    {
        part.stamp = stamp_of(part.voice.source);
        Text reason;
        part.pcm = new_pcm_file(named_mp3_, reason);
        if (part.pcm.empty()) {
            stop(reason);
            return;
        }
        part.decoder = std::make_unique<tool_process>(
            tools_.decoder, decoder_command_line(tools_.decoder, part.voice.source, part.pcm),
            [&part](const Text& chunk) { part.errors.add_output(chunk); });
        if (!part.decoder->started()) {
            part.decoder.reset();
            part.decoded = true;
            part.failure_reason = tool_not_started_reason(decoder_tool_name);
        }
    }

    void start_encoder()
    {
        joined_.close();
        if (tracks_.empty())
            return void(stop(no_voice_to_merge_reason()));
        partial_mp3_ = new_temporary_file(target_.directory);
        if (partial_mp3_.empty())
            return void(stop(write_failure_reason(last_system_error(), named_mp3_)));
        const mp3_tag tag{target_.name, Text(), year_text(local_year_of(last_voice_time_)), Text()};
        encoder_ = std::make_unique<tool_process>(tools_.encoder,
                                                  encoder_command_line(tools_.encoder, joined_pcm_, partial_mp3_, tag));
        if (!encoder_->started()) {
            encoder_.reset();
            stop(tool_not_started_reason(encoder_tool_name));
        }
    }

    static Text year_text(int year) { return year > 0 ? std::to_string(year) : Text(); }

    void advance_encoder()
    {
        if (!encoder_->has_ended())
            return encoder_->read_waiting_output(&encoder_view_);
        const tool_run run{true, encoder_->finish(&encoder_view_)};
        encoder_.reset();
        if (Text reason = tool_failure_reason(run, encoder_tool_name); !reason.empty())
            return void(stop(reason_for_write_failure(partial_mp3_, named_mp3_, reason)));
        if (file_size(partial_mp3_) <= 0)
            return void(stop(no_mp3_reason()));
        // Dated like the last message, the time the conversation ended.
        copy_file_times(last_voice_, partial_mp3_);
        place_files();
    }

    // The first number whose MP3 and CUE sheet are both free; one that another
    // program takes meanwhile moves the MP3 on to the next.
    void place_files()
    {
        for (int number = 1; number <= most_merge_file_numbers; ++number) {
            const merge_files files = merge_files_for(target_, number);
            if (file_exists(files.mp3) || file_exists(files.cue))
                continue;
            if (!write_file(files.cue, cue_sheet_text(file_name_of(files.mp3), target_.name, tracks_, pcm_sample_rate))) {
                const unsigned long error = last_system_error();
                return void(stop(reason_for_write_failure(files.cue, files.cue, write_failure_reason(error, files.cue))));
            }
            copy_file_times(last_voice_, files.cue);
            if (move_file_unless_taken(partial_mp3_, files.mp3)) {
                partial_mp3_.clear();
                outcome_.result = {files.mp3, files.cue, static_cast<int>(tracks_.size()), Text()};
                stopped_ = true;
                return;
            }
            const unsigned long error = last_system_error();
            delete_file(files.cue);
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
                return void(stop(write_failure_reason(error, files.mp3)));
        }
        stop(write_failure_reason(0, named_mp3_));
    }

    // Ends the merge without an MP3: the running decoders end and their files go.
    bool stop(const Text& reason)
    {
        outcome_.result.failure_reason = reason;
        stopped_ = true;
        parts_.clear();
        return false;
    }

    void show_progress()
    {
        const progress_display display = progress_.display();
        view_.show_progress_position(display.position);
        view_.show_progress_caption(display.caption);
    }

    void show_caption() { view_.show_window_caption(merge_caption(progress_.finished_count(), progress_.voice_count())); }

    const std::vector<planned_conversion>& voices_;
    const merge_target target_;
    const Text named_mp3_;  // the name the reasons give the MP3 before it has its own
    const tool_paths& tools_;
    conversion_view& view_;
    const int parallel_;
    merge_progress progress_;
    forwarding_view encoder_view_;

    std::size_t next_voice_ = 0;
    std::deque<std::unique_ptr<voice_part>> parts_;  // out now, in the plan's order
    Text joined_pcm_;
    appending_file joined_;
    std::vector<cue_track> tracks_;
    Text last_voice_;
    std::uint64_t last_voice_time_ = 0;
    std::unique_ptr<tool_process> encoder_;
    Text partial_mp3_;
    bool stopped_ = false;
    merge_outcome outcome_;
};
}  // namespace

merge_outcome run_merge(const conversion_plan& plan, const tool_paths& tools, conversion_view& view, int parallel)
{
    // What killed runs left where this one writes.
    for (const Text& folder : {temporary_directory(), plan.merge_into.directory})
        if (!folder.empty())
            remove_abandoned_partial_files(folder);
    merge_run run(plan, tools, view, parallel);
    if (run_tool_with_progress(run, view) == tool_run_end::window_closed) {
        merge_outcome outcome;
        outcome.cancelled = true;
        return outcome;
    }
    return run.outcome();
}

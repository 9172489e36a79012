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
// A part of the MP3 is closed once it holds this much sound: long enough that an
// encoder's start costs little, short enough that every processor has a part to encode.
constexpr std::int64_t part_samples = std::int64_t{pcm_sample_rate} * 5 * 60;
// Parts closed but not yet encoded: the decoders wait rather than fill the temporary folder.
constexpr int most_parts_waiting = 2;

// One voice on its way into the merge: its decoder run into a PCM file of its own.
struct decoding_voice {
    decoding_voice(const planned_conversion& planned, std::size_t position) : voice(planned), position(position) { }
    ~decoding_voice()
    {
        decoder.reset();
        if (!pcm.empty())
            delete_file(pcm);
    }
    decoding_voice(const decoding_voice&) = delete;
    decoding_voice& operator=(const decoding_voice&) = delete;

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

// A stretch of the merged sound, several voices long, that one encoder run makes
// into frames of the MP3. The parts' frames, one after the other, are the MP3.
struct mp3_part {
    enum class stage { joining, waiting, encoding, encoded };

    mp3_part(int number, std::int64_t sound_start) : number(number), sound_start(sound_start) { }
    ~mp3_part()
    {
        encoder.reset();
        joined.close();
        for (const Text& path : {pcm, mp3})
            if (!path.empty())
                delete_file(path);
    }
    mp3_part(const mp3_part&) = delete;
    mp3_part& operator=(const mp3_part&) = delete;

    std::int64_t samples() const { return joined.size() / pcm_bytes_per_sample; }
    // Where the sound next joined will play in the merged MP3.
    std::int64_t sound_end() const { return sound_start + samples(); }

    const int number;  // from 0
    const std::int64_t sound_start;  // where the first sample of its PCM plays in the merged MP3
    stage at = stage::joining;
    int voices = 0;
    Text pcm;
    appending_file joined;
    Text mp3;
    std::unique_ptr<forwarding_view> encoder_view;
    std::unique_ptr<tool_process> encoder;
};

class merge_run final : public tool_work {
public:
    merge_run(const conversion_plan& plan, const tool_paths& tools, conversion_view& view, int parallel)
        : voices_(plan.conversions), target_(plan.merge_into), named_mp3_(merge_files_for(target_, 1).mp3),
          tools_(tools), view_(view), parallel_(std::max(parallel, 1)), progress_(static_cast<int>(voices_.size()))
    {
        view_.show_progress(progress_.display());
        show_caption();
    }
    merge_run(const merge_run&) = delete;
    merge_run& operator=(const merge_run&) = delete;

    ~merge_run()
    {
        end_tools_and_parts();
        if (!partial_mp3_.empty())
            delete_file(partial_mp3_);
    }

    void advance() override
    {
        if (stopped_)
            return;
        take_up_ended_decoders();
        join_decoded_voices();
        take_up_ended_encoders();
        if (!stopped_ && every_voice_joined() && building_part() != nullptr)
            close_part(*building_part());
        start_tools_while_room();
        if (!stopped_ && every_voice_joined() && every_part_encoded())
            finish();
    }

    std::vector<void*> running_tools() const override
    {
        std::vector<void*> tools;
        for (const auto& voice : decoding_)
            if (voice->is_decoding())
                tools.push_back(voice->decoder->handle());
        for (const auto& part : parts_)
            if (part->at == mp3_part::stage::encoding)
                tools.push_back(part->encoder->handle());
        return tools;
    }

    merge_outcome outcome() const { return outcome_; }

private:
    // Decoding.

    void take_up_ended_decoders()
    {
        for (const auto& voice : decoding_) {
            if (!voice->is_decoding())
                continue;
            if (!voice->decoder->has_ended()) {
                voice->decoder->read_waiting_output(nullptr);
                continue;
            }
            const tool_run run{true, voice->decoder->finish(nullptr)};
            voice->decoder.reset();
            voice->decoded = true;
            voice->failure_reason = decoder_failure_reason(run, voice->errors.first_error_line(), voice->pcm, named_mp3_);
            if (voice->failure_reason.empty() && stamp_of(voice->voice.source) != voice->stamp)
                voice->failure_reason = voice_changed_reason(voice->voice.source);
        }
    }

    void start_decoder()
    {
        auto voice = std::make_unique<decoding_voice>(voices_[next_voice_], next_voice_);
        ++next_voice_;
        voice->stamp = stamp_of(voice->voice.source);
        Text reason;
        voice->pcm = new_pcm_file(named_mp3_, reason);
        if (voice->pcm.empty())
            return void(stop(reason));
        decoding_voice& started = *voice;
        voice->decoder = std::make_unique<tool_process>(
            tools_.decoder, decoder_command_line(tools_.decoder, voice->voice.source, voice->pcm),
            [&started](const Text& chunk) { started.errors.add_output(chunk); });
        if (!voice->decoder->started()) {
            voice->decoder.reset();
            voice->decoded = true;
            voice->failure_reason = tool_not_started_reason(decoder_tool_name);
        }
        decoding_.push_back(std::move(voice));
    }

    bool every_voice_joined() const { return next_voice_ == voices_.size() && decoding_.empty(); }

    // Joining, in the plan's order: a voice decoded early waits for those before it.

    void join_decoded_voices()
    {
        while (!stopped_ && !decoding_.empty() && decoding_.front()->decoded) {
            const decoding_voice& voice = *decoding_.front();
            if (!voice.failure_reason.empty()) {
                outcome_.failures.push_back({voice.voice.source, voice.failure_reason, voice.position});
                progress_.voice_left_out();
            } else if (join(voice)) {
                progress_.voice_decoded();
            } else {
                return;
            }
            decoding_.pop_front();
            view_.show_progress(progress_.display());
            show_caption();
        }
    }

    // Each track starts where its message plays in the MP3, on a whole frame of the
    // CUE sheet; the first at the MP3's start, as players expect, with only the
    // encoder's silence before the message.
    bool join(const decoding_voice& voice)
    {
        mp3_part* part = building_part();
        if (part == nullptr && (part = open_part()) == nullptr)
            return false;
        if (!tracks_.empty()) {
            const std::int64_t start = last_end_ + pause_after(last_end_, pcm_sample_rate);
            if (!part->joined.append_zeros((start - part->sound_end()) * pcm_bytes_per_sample))
                return stop(temporary_write_failure(part->pcm));
        }
        const std::int64_t start = part->sound_end();
        if (!part->joined.append_file(voice.pcm))
            return stop(temporary_write_failure(part->pcm));
        tracks_.push_back({file_name_of(voice.voice.source), local_time_text(voice.stamp.last_write),
                           tracks_.empty() ? 0 : start});
        last_end_ = part->sound_end();
        last_voice_ = voice.voice.source;
        ++part->voices;
        if (part->samples() >= part_samples)
            close_part(*part);
        return true;
    }

    mp3_part* building_part() const
    {
        return !parts_.empty() && parts_.back()->at == mp3_part::stage::joining ? parts_.back().get() : nullptr;
    }

    // Its sound follows the frames of the parts before it, after the encoder's delay.
    mp3_part* open_part()
    {
        const std::int64_t sound_start = frames_before_ * samples_per_mp3_frame + encoder_delay_samples;
        auto part = std::make_unique<mp3_part>(static_cast<int>(parts_.size()), sound_start);
        Text reason;
        part->pcm = new_pcm_file(named_mp3_, reason);
        if (part->pcm.empty())
            return stop(reason), nullptr;
        if (!part->joined.open(part->pcm))
            return stop(temporary_folder_failure_reason(last_system_error(), named_mp3_, temporary_directory())), nullptr;
        parts_.push_back(std::move(part));
        return parts_.back().get();
    }

    void close_part(mp3_part& part)
    {
        part.joined.close();
        part.at = mp3_part::stage::waiting;
        frames_before_ += encoded_frame_count(part.samples());
    }

    Text temporary_write_failure(const Text& path) const
    {
        return temporary_folder_failure_reason(write_error_at(path), named_mp3_, directory_of(path));
    }

    // Encoding.

    void start_encoder(mp3_part& part)
    {
        part.mp3 = new_temporary_file();
        if (part.mp3.empty())
            return void(stop(temporary_folder_failure_reason(last_system_error(), named_mp3_, temporary_directory())));
        // The tag goes before the first part's frames, and so at the MP3's start.
        const mp3_tag tag = part.number == 0 ? merged_tag() : mp3_tag{};
        part.encoder_view = std::make_unique<forwarding_view>(view_, [this, &part](std::int32_t percent) {
            progress_.part_encoded(part.number, part.voices, percent);
            view_.show_progress(progress_.display());
        });
        part.encoder = std::make_unique<tool_process>(tools_.encoder,
                                                      encoder_command_line(tools_.encoder, part.pcm, part.mp3, tag));
        if (!part.encoder->started())
            return void(stop(tool_not_started_reason(encoder_tool_name)));
        part.at = mp3_part::stage::encoding;
    }

    // The year is that of the last message planned: the first part's encoder runs
    // before the last message is read.
    mp3_tag merged_tag() const
    {
        const int year = local_year_of(voices_.back().stamp.last_write);
        return {target_.name, Text(), year > 0 ? std::to_string(year) : Text(), Text()};
    }

    void take_up_ended_encoders()
    {
        for (const auto& part : parts_) {
            if (stopped_ || part->at != mp3_part::stage::encoding)
                continue;
            if (!part->encoder->has_ended()) {
                part->encoder->read_waiting_output(part->encoder_view.get());
                continue;
            }
            const tool_run run{true, part->encoder->finish(part->encoder_view.get())};
            part->encoder.reset();
            if (Text reason = tool_failure_reason(run, encoder_tool_name); !reason.empty()) {
                const unsigned long error = write_error_at(part->mp3);
                return void(stop(error == 0 ? reason
                                            : temporary_folder_failure_reason(error, named_mp3_, directory_of(part->mp3))));
            }
            if (file_size(part->mp3) <= 0)
                return void(stop(no_mp3_reason()));
            part->at = mp3_part::stage::encoded;
            progress_.part_encoded(part->number, part->voices, 100);
            view_.show_progress(progress_.display());
            delete_file(part->pcm);
            part->pcm.clear();
        }
    }

    int parts_at(mp3_part::stage stage) const
    {
        return static_cast<int>(std::ranges::count_if(parts_, [stage](const auto& part) { return part->at == stage; }));
    }

    bool every_part_encoded() const { return parts_at(mp3_part::stage::encoded) == static_cast<int>(parts_.size()); }

    int decoders_running() const
    {
        return static_cast<int>(std::ranges::count_if(decoding_, [](const auto& voice) { return voice->is_decoding(); }));
    }

    // The encoders come first: they do most of the work. A decoder runs beside them
    // on one processor more, as it mostly waits for the disk.
    void start_tools_while_room()
    {
        const auto room_beside = [this] { return parts_at(mp3_part::stage::encoding) + decoders_running() <= parallel_; };
        for (std::size_t next = 0; next < parts_.size() && !stopped_; ++next)  // a failed start ends every part
            if (parts_[next]->at == mp3_part::stage::waiting && parts_at(mp3_part::stage::encoding) < parallel_
                && room_beside())
                start_encoder(*parts_[next]);
        while (!stopped_ && next_voice_ < voices_.size() && static_cast<int>(decoding_.size()) < parallel_
               && parts_at(mp3_part::stage::waiting) < most_parts_waiting && room_beside())
            start_decoder();
    }

    // The whole MP3.

    void finish()
    {
        if (tracks_.empty())
            return void(stop(no_voice_to_merge_reason()));
        if (!join_parts())
            return;
        // Dated like the last message, the time the conversation ended.
        copy_file_times(last_voice_, partial_mp3_);
        place_files();
    }

    bool join_parts()
    {
        partial_mp3_ = new_temporary_file(target_.directory);
        if (partial_mp3_.empty())
            return stop(write_failure_reason(last_system_error(), named_mp3_));
        appending_file whole;
        bool written = whole.open(partial_mp3_);
        for (const auto& part : parts_)
            written = written && whole.append_file(part->mp3);
        const unsigned long error = last_system_error();
        whole.close();
        end_tools_and_parts();
        if (!written)
            return stop(reason_for_write_failure(partial_mp3_, named_mp3_, write_failure_reason(error, named_mp3_)));
        return true;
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

    // Ends the merge without an MP3.
    bool stop(const Text& reason)
    {
        outcome_.result.failure_reason = reason;
        stopped_ = true;
        end_tools_and_parts();
        return false;
    }

    // The running tools end and their files go.
    void end_tools_and_parts()
    {
        decoding_.clear();
        parts_.clear();
    }

    void show_caption() { view_.show_window_caption(merge_caption(progress_.finished_count(), progress_.voice_count())); }

    const std::vector<planned_conversion>& voices_;
    const merge_target target_;
    const Text named_mp3_;  // the name the reasons give the MP3 before it has its own
    const tool_paths& tools_;
    conversion_view& view_;
    const int parallel_;
    merge_progress progress_;

    std::size_t next_voice_ = 0;
    std::deque<std::unique_ptr<decoding_voice>> decoding_;  // in the plan's order
    std::vector<std::unique_ptr<mp3_part>> parts_;
    std::int64_t frames_before_ = 0;  // the frames of the parts closed so far
    std::vector<cue_track> tracks_;
    std::int64_t last_end_ = 0;  // where the last message joined ends in the MP3's sound
    Text last_voice_;
    Text partial_mp3_;
    bool stopped_ = false;
    merge_outcome outcome_;
};
}  // namespace

merge_outcome run_merge(const conversion_plan& plan, const tool_paths& tools, conversion_view& view, int parallel)
{
    if (plan.conversions.empty()) {
        merge_outcome outcome;
        outcome.result.failure_reason = no_voice_to_merge_reason();
        return outcome;
    }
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

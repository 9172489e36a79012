#include "conversion/conversion_plan.h"

#include <algorithm>
#include <set>

#include "common/path_rules.h"
#include "common/voice_formats.h"
#include "conversion/conversion_messages.h"

namespace {
file_head head_of(const Text& path, const disk_view& disk)
{
    return disk.read_head(path, voice_header_probe_size);
}

// Our own results are no input: MP3s would be counted as skipped files on every
// later run, and so would the failure list and what a killed run left behind. An
// MP3 is told by its content, so that a voice message saved as x.mp3 converts.
bool is_own_output(const Text& path, const disk_view& disk)
{
    const Text name = file_name_of(path);
    if (ends_with_ignoring_case(name, ".mp3"))
        return has_mp3_header(head_of(path, disk).bytes);
    return same_path(name, failure_list_name) || is_partial_file_name(name);
}

// A voice file is never written over: a voice x.mp3 beside a voice x does not become x's MP3.
bool is_voice_on_disk(const Text& path, const disk_view& disk)
{
    return disk.exists(path) && has_voice_header(head_of(path, disk).bytes);
}

// The source's MP3 name, or when claim refuses it, the whole name plus ".mp3", with
// one ".mp3" more for as long as claim refuses.
template <typename claim_function>
Text claimed_mp3_path(const Text& source, claim_function claim)
{
    Text mp3 = mp3_path_for(source);
    if (claim(mp3))
        return mp3;
    mp3 = source + ".mp3";
    while (!claim(mp3))
        mp3 += ".mp3";
    return mp3;
}

class batch_planner {
public:
    batch_planner(const disk_view& disk, bool merging) : disk_(disk), merging_(merging) { }

    void add(const Text& path)
    {
        if (disk_.is_folder(path))
            walk(without_trailing_backslash(path));
        else if (disk_.exists(path))
            add_file(path);
        else
            plan_.failures.push_back({path, missing_file_reason(), plan_.conversions.size()});
    }

    conversion_plan take() { return std::move(plan_); }

private:
    void walk(const Text& folder)
    {
        std::vector<folder_entry> entries = disk_.list_folder(folder);
        std::ranges::sort(entries, natural_order_less, &folder_entry::name);
        for (const folder_entry& entry : entries) {
            const Text path = path_in_directory(folder, entry.name);
            if (entry.is_folder)
                walk(path);
            else if (!is_own_output(path, disk_))
                add_file(path);
        }
    }

    void add_file(const Text& source)
    {
        if (!seen_sources_.insert(folded_case(source)).second)
            return;
        const file_head head = head_of(source, disk_);
        if (head.read_error != 0) {
            plan_.failures.push_back({source, read_failure_reason(head.read_error, source), plan_.conversions.size()});
            return;
        }
        if (!has_voice_header(head.bytes)) {
            ++plan_.skipped.not_a_voice;
            return;
        }
        const file_stamp voice = disk_.stamp(source);
        // A merge makes no MP3 of each voice: what lies at their names plays no part.
        if (merging_) {
            plan_.conversions.push_back({source, Text(), false, voice});
            return;
        }
        mp3_origin origin = mp3_origin::unknown;
        Text mp3 = distinct_mp3_path(source, voice, origin);
        // Only an MP3 from before the batch is kept; this batch's own never count.
        // The MP3 of this voice as it was before it changed is made again.
        if (disk_.exists(mp3) && origin != mp3_origin::this_voice_changed) {
            ++plan_.skipped.mp3_exists;
            return;
        }
        plan_.conversions.push_back({source, std::move(mp3), origin == mp3_origin::this_voice_changed, voice});
    }

    // Sources that differ only in their extension (x, x.amr, x.silk) would share
    // one MP3: the first keeps it, the others take their whole name plus ".mp3",
    // which no other source of the folder can claim first. So does a source whose
    // MP3 name holds the MP3 of another voice: that MP3 is never replaced, and
    // its own voice finds it there. origin tells where the MP3 taken came from.
    Text distinct_mp3_path(const Text& source, const file_stamp& voice, mp3_origin& origin)
    {
        return claimed_mp3_path(source, [&](const Text& mp3) {
            origin = mp3_origin::unknown;
            if (disk_.exists(mp3)) {
                // One read tells both: a voice there is never written over, nor another voice's MP3.
                const Text head = disk_.read_head(mp3, mp3_tag_probe_size).bytes;
                if (has_voice_header(head))
                    return false;
                origin = origin_of_mp3(head, file_name_of(source), voice);
                if (origin == mp3_origin::another_voice)
                    return false;
            }
            return claimed_mp3s_.insert(folded_case(mp3)).second;
        });
    }

    const disk_view& disk_;
    const bool merging_;
    conversion_plan plan_;
    std::set<Text> seen_sources_;
    std::set<Text> claimed_mp3s_;
};

// The folder a batch is told by: the folder named first, or the folder of the first file.
Text batch_folder(const std::vector<Text>& paths, const disk_view& disk)
{
    if (paths.empty())
        return Text();
    const Text& first = paths.front();
    return disk.is_folder(first) ? without_trailing_backslash(first) : directory_of(first);
}

// Beside the MP3s.
Text failure_list_path_for(const Text& folder)
{
    return folder.empty() ? Text() : path_in_directory(folder, failure_list_name);
}

// A folder named in the edit box merges beside itself, files chosen inside a
// folder into that folder; a drive's root merges into itself, named after its letter.
merge_target merge_target_for(const Text& folder, bool folder_was_named)
{
    if (folder.ends_with(':'))
        return {folder, folder.substr(0, folder.size() - 1)};
    return {folder_was_named ? directory_of(folder) : folder, file_name_of(folder)};
}

// Ordered by the time each message was recorded, then by name with numbers
// compared as numbers (messages of one second), then by path.
void sort_by_time(std::vector<planned_conversion>& voices)
{
    std::ranges::stable_sort(voices, [](const planned_conversion& a, const planned_conversion& b) {
        if (a.stamp.last_write != b.stamp.last_write)
            return a.stamp.last_write < b.stamp.last_write;
        const Text name_a = file_name_of(a.source);
        const Text name_b = file_name_of(b.source);
        if (natural_order_less(name_a, name_b))
            return true;
        if (natural_order_less(name_b, name_a))
            return false;
        return natural_order_less(a.source, b.source);
    });
}

conversion_plan plan_batch(const std::vector<Text>& paths, const disk_view& disk, bool merge)
{
    batch_planner planner(disk, merge);
    for (const Text& path : paths)
        planner.add(path);
    conversion_plan plan = planner.take();
    const Text folder = batch_folder(paths, disk);
    plan.failure_list_path = failure_list_path_for(folder);
    if (merge && !folder.empty()) {
        plan.merged = true;
        plan.merge_into = merge_target_for(folder, disk.is_folder(paths.front()));
        sort_by_time(plan.conversions);
        // Their places in the walk mean nothing in time order: they go first.
        for (conversion_failure& failure : plan.failures)
            failure.conversions_before = 0;
    }
    return plan;
}

refusal refusal_of_single_file(const Text& path, const disk_view& disk, Text& reason)
{
    if (path.empty())
        return refusal::empty_path;
    if (!disk.exists(path))
        return refusal::missing_file;
    const file_head head = head_of(path, disk);
    if (head.read_error != 0) {
        reason = read_failure_reason(head.read_error, path);
        return refusal::unreadable;
    }
    if (!has_voice_header(head.bytes))
        return refusal::not_a_voice;
    return refusal::none;
}

// Converted whatever its name, and into its MP3 even when one is there already:
// the user asked for this very file. A voice file in that MP3's place is kept.
conversion_plan plan_single_file(const Text& path, const disk_view& disk)
{
    conversion_plan plan;
    plan.single_file = true;
    plan.refused = refusal_of_single_file(path, disk, plan.refused_reason);
    if (plan.refused == refusal::none)
        plan.conversions.push_back({path,
                                    claimed_mp3_path(path, [&disk](const Text& mp3) { return !is_voice_on_disk(mp3, disk); }),
                                    true, disk.stamp(path)});
    else
        plan.refused_path = path;
    return plan;
}
}  // namespace

Text mp3_path_for(const Text& input_path)
{
    const Text mp3 = folder_part(input_path) + file_stem_of(input_path) + ".mp3";
    // A voice file that is itself named *.mp3 must never be replaced by its own MP3.
    return same_path(mp3, input_path) ? input_path + ".mp3" : mp3;
}

bool is_batch_request(const Text& text, const disk_view& disk)
{
    const Text path = cleaned_path(text);
    if (path.empty())
        return false;
    if (disk.is_folder(path))
        return true;
    return !disk.exists(path) && text.find(';') != Text::npos;
}

merge_files merge_files_for(const merge_target& target, int number)
{
    const Text name = number <= 1 ? target.name : target.name + " (" + std::to_string(number) + ")";
    return {path_in_directory(target.directory, name + ".mp3"), path_in_directory(target.directory, name + ".cue")};
}

conversion_plan plan_conversions(const Text& request, const disk_view& disk, bool merge)
{
    if (is_batch_request(request, disk))
        return plan_batch(split_path_list(request), disk, merge);
    return plan_single_file(cleaned_path(request), disk);
}

std::vector<conversion_failure> failures_in_plan_order(const conversion_plan& plan,
                                                       const std::vector<conversion_failure>& run_failures)
{
    std::vector<conversion_failure> failures = plan.failures;
    failures.insert(failures.end(), run_failures.begin(), run_failures.end());
    // Stable: a path that names nothing stays before the conversion planned after it.
    std::ranges::stable_sort(failures, {}, &conversion_failure::conversions_before);
    return failures;
}

#pragma once
// What a click on "转换" converts. The edit box names one voice file, a folder,
// or several paths; the plan holds the voice files each paired with the MP3 it
// will produce, or why nothing can be done. Portable: the disk is seen through
// disk_view, so tests can hand in a tree of their own.
#include <vector>

#include "common/text.h"
#include "conversion/mp3_origin.h"

inline constexpr char failure_list_name[] = "Velmora-失败.txt";

// The input path with the extension of its file name replaced by ".mp3", or with
// ".mp3" added when the file name has none. Dots in folder names do not count.
// When that would be the input itself (x.mp3, X.MP3), ".mp3" follows the whole
// name: x.mp3.mp3.
Text mp3_path_for(const Text& input_path);

struct folder_entry {
    Text name;
    bool is_folder = false;
};

// The first bytes of a file, or why they could not be read.
struct file_head {
    Text bytes;
    unsigned long read_error = 0;  // the system's code; 0 when the file could be read
};

class disk_view {
public:
    virtual bool is_folder(const Text& path) const = 0;
    virtual bool exists(const Text& path) const = 0;
    // The entries of a folder without "." and "..". Folders that lead elsewhere
    // (junctions, links) are left out, so that a walk cannot go round in circles.
    virtual std::vector<folder_entry> list_folder(const Text& folder) const = 0;
    // Up to count bytes from the start of the file.
    virtual file_head read_head(const Text& path, int count) const = 0;
    // Size and last-write time; the size is -1 when there is no such file.
    virtual file_stamp stamp(const Text& path) const = 0;

protected:
    ~disk_view() = default;
};

struct planned_conversion {
    Text source;
    Text mp3;
    // The user asked for this very file, or a batch found the MP3 made from this
    // voice before it changed: an MP3 there is replaced. Otherwise an MP3 that has
    // appeared since the planning was made by someone else.
    bool replaces_mp3 = false;
    file_stamp stamp;  // the voice's size and time when it was planned
};

struct conversion_failure {
    Text source;
    Text reason;
    // Where the source stands in the plan: the number of conversions planned before it.
    std::size_t conversions_before = 0;
};

// The files a batch passes over.
struct skipped_counts {
    int not_a_voice = 0;  // neither SILK nor AMR
    int mp3_exists = 0;
    int converting_elsewhere = 0;  // another running Velmora holds its partial file

    skipped_counts& operator+=(const skipped_counts& more)
    {
        not_a_voice += more.not_a_voice;
        mp3_exists += more.mp3_exists;
        converting_elsewhere += more.converting_elsewhere;
        return *this;
    }
};

// Why a request for one file converts nothing; it is told in a box of its own.
enum class refusal { none, empty_path, missing_file, not_a_voice, unreadable };

// Where a merged batch goes: one MP3 and its CUE sheet, named after a folder.
struct merge_target {
    Text directory;  // where both files are written
    Text name;       // the folder's name: the files' name and the MP3's title
};

// The merged MP3 and its CUE sheet: name.mp3 and name.cue, or from the second on
// "name (2).mp3" and so on, so that no file there is ever replaced.
struct merge_files {
    Text mp3;
    Text cue;
};
merge_files merge_files_for(const merge_target& target, int number);

// What a merge made.
struct merge_result {
    Text mp3;  // empty when no MP3 was made
    Text cue;
    int merged = 0;       // the voices in it
    Text failure_reason;  // why no MP3 was made
};

struct conversion_plan {
    // One file is converted and told as it always was; anything else is a batch.
    bool single_file = false;
    refusal refused = refusal::none;
    Text refused_path;
    Text refused_reason;  // why an unreadable file could not be read
    std::vector<planned_conversion> conversions;
    skipped_counts skipped;
    std::vector<conversion_failure> failures;  // paths that name nothing, files that cannot be read
    Text failure_list_path;
    // The batch becomes one MP3: its voices are in the order of their times, and
    // none has an MP3 of its own.
    bool merged = false;
    merge_target merge_into;
};

// True when the edit box's text asks for more than one conversion: it names a
// folder, or several paths. A file whose own name holds ";" is still one file.
bool is_batch_request(const Text& text, const disk_view& disk);

// The plan for the edit box's text; with merge, a batch becomes one MP3 (a single
// file converts as ever).
conversion_plan plan_conversions(const Text& request, const disk_view& disk, bool merge = false);

// All failures of a batch, the plan's own (paths that name nothing) and those of its
// conversions, in the plan's order: the paths as the user named them, a folder's files
// in the natural order of their names. Conversions end in any order, side by side.
std::vector<conversion_failure> failures_in_plan_order(const conversion_plan& plan,
                                                       const std::vector<conversion_failure>& run_failures);

#include "conversion/batch_plan.h"

#include <algorithm>
#include <set>
#include <string>

#include "common/voice_formats.h"
#include "conversion/conversion_names.h"

namespace {
constexpr char blanks[] = " \t\r\n";

Text trimmed(const Text& piece)
{
    const auto first = piece.find_first_not_of(blanks);
    if (first == Text::npos)
        return Text();
    return piece.substr(first, piece.find_last_not_of(blanks) - first + 1);
}

// Windows compares file names without regard to case; folding ASCII letters
// covers the names a batch meets twice (typed and found, ".SILK" and ".silk").
Text folded(const Text& path)
{
    Text result = path;
    std::ranges::transform(result, result.begin(), fold_ascii_case);
    return result;
}

bool ends_with_folded(const Text& name, const Text& suffix)
{
    return name.size() >= suffix.size() && folded(name.substr(name.size() - suffix.size())) == folded(suffix);
}

// Our own results are no input: MP3s would be counted as skipped files on every
// later run, and so would the failure list and what a killed run left behind.
bool is_own_output(const Text& name)
{
    return ends_with_folded(name, ".mp3") || folded(name) == folded(failure_list_name) || is_partial_file_name(name);
}

Text without_surrounding_quotes(const Text& path)
{
    return path.size() >= 2 && path.front() == '"' && path.back() == '"' ? path.substr(1, path.size() - 2) : path;
}

// Where the piece that starts at start ends: at the first ";" outside double quotes.
Text::size_type piece_end(const Text& text, Text::size_type start)
{
    bool quoted_part = false;
    for (auto position = start; position < text.size(); ++position) {
        if (text[position] == '"')
            quoted_part = !quoted_part;
        else if (text[position] == ';' && !quoted_part)
            return position;
    }
    return text.size();
}

class planner {
public:
    explicit planner(const disk_view& disk) : disk_(disk) { }

    void add(const Text& path)
    {
        if (disk_.is_folder(path))
            walk(without_trailing_backslash(path));
        else if (disk_.exists(path))
            add_file(path);
        else
            plan_.failures.push_back({path, "找不到文件"});
    }

    batch_plan take() { return std::move(plan_); }

private:
    void walk(const Text& folder)
    {
        std::vector<folder_entry> entries = disk_.list_folder(folder);
        std::ranges::sort(entries, {}, &folder_entry::name);
        for (const folder_entry& entry : entries) {
            const Text path = path_in_directory(folder, entry.name);
            if (entry.is_folder)
                walk(path);
            else if (!is_own_output(entry.name))
                add_file(path);
        }
    }

    void add_file(const Text& source)
    {
        if (!seen_sources_.insert(folded(source)).second)
            return;
        if (!has_voice_header(disk_.read_head(source, voice_header_probe_size))) {
            ++plan_.counts.not_silk;
            return;
        }
        Text mp3 = distinct_mp3_path(source);
        // Only an MP3 from before the batch is kept; this batch's own never count.
        if (disk_.exists(mp3)) {
            ++plan_.counts.mp3_exists;
            return;
        }
        plan_.items.push_back({source, std::move(mp3)});
    }

    // Sources that differ only in their extension (x, x.amr, x.silk) would share
    // one MP3: the first keeps it, the others take their whole name plus ".mp3",
    // which no other source of the folder can claim first.
    Text distinct_mp3_path(const Text& source)
    {
        Text mp3 = mp3_path_for(source);
        if (claimed_mp3s_.insert(folded(mp3)).second)
            return mp3;
        mp3 = source + ".mp3";
        while (!claimed_mp3s_.insert(folded(mp3)).second)
            mp3 += ".mp3";
        return mp3;
    }

    const disk_view& disk_;
    batch_plan plan_;
    std::set<Text> seen_sources_;
    std::set<Text> claimed_mp3s_;
};

// Beside the MP3s: in the folder named first, or in the folder of the first file.
Text failure_list_path_for(const std::vector<Text>& paths, const disk_view& disk)
{
    if (paths.empty())
        return Text();
    const Text& first = paths.front();
    const Text folder = disk.is_folder(first) ? without_trailing_backslash(first) : directory_of(first);
    return folder.empty() ? Text() : path_in_directory(folder, failure_list_name);
}

constexpr std::size_t failures_shown = 5;
}  // namespace

std::vector<Text> split_path_list(const Text& text)
{
    std::vector<Text> paths;
    std::set<Text> seen;
    Text::size_type start = 0;
    while (start <= text.size()) {
        const auto end = piece_end(text, start);
        const Text piece = cleaned_path(text.substr(start, end - start));
        if (!piece.empty() && seen.insert(folded(piece)).second)
            paths.push_back(piece);
        start = end + 1;
    }
    return paths;
}

Text cleaned_path(const Text& typed)
{
    return trimmed(without_surrounding_quotes(trimmed(typed)));
}

Text join_path_list(const std::vector<Text>& paths)
{
    if (paths.size() == 1)
        return paths.front();
    Text text;
    for (const Text& path : paths)
        text += (text.empty() ? "" : ";") + (path.find(';') == Text::npos ? path : quoted(path));
    return text;
}

Text selection_from_dialog(const Text& all, bool several_files)
{
    const Text first = all.substr(0, all.find('\0'));
    if (!several_files)
        return first;
    const Text folder = without_trailing_backslash(first);
    std::vector<Text> paths;
    auto start = first.size() + 1;
    while (start < all.size() && all[start] != '\0') {
        const auto end = std::min(all.find('\0', start), all.size());
        paths.push_back(path_in_directory(folder, all.substr(start, end - start)));
        start = end + 1;
    }
    return join_path_list(paths);
}

Text without_trailing_backslash(const Text& folder)
{
    const Text parent = directory_of(folder);
    return !parent.empty() && path_in_directory(parent, Text()) == folder ? parent : folder;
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

batch_plan plan_batch(const std::vector<Text>& paths, const disk_view& disk)
{
    planner planner(disk);
    for (const Text& path : paths)
        planner.add(path);
    batch_plan plan = planner.take();
    plan.failure_list_path = failure_list_path_for(paths, disk);
    return plan;
}

Text batch_caption(int position, int total)
{
    return "Velmora — " + std::to_string(position) + "/" + std::to_string(total);
}

Text batch_summary_text(const batch_counts& counts, const std::vector<batch_failure>& failures,
                        const Text& failure_list_path)
{
    const auto figure = [](auto n) { return std::to_string(n); };
    Text text = "批量转换结束\r\n已转换：" + figure(counts.converted) + " 个\r\n已跳过："
        + figure(counts.not_silk + counts.mp3_exists) + " 个（不是silk语音 " + figure(counts.not_silk)
        + " 个，MP3已存在 " + figure(counts.mp3_exists)
        + " 个）\r\n失败：" + figure(failures.size()) + " 个";
    const auto shown = std::min(failures.size(), failures_shown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\r\n" + failures[i].source + "：" + failures[i].reason;
    if (failures.size() > shown)
        text += "\r\n……";
    if (!failures.empty() && !failure_list_path.empty())
        text += "\r\n全部失败的文件见 " + failure_list_path;
    return text;
}

Text failure_list_text(const std::vector<batch_failure>& failures)
{
    // The byte order mark tells Notepad the file is UTF-8, on a system of any code page.
    Text text = "\xEF\xBB\xBF";
    for (const batch_failure& failure : failures)
        text += failure.source + "\t" + failure.reason + "\r\n";
    return text;
}

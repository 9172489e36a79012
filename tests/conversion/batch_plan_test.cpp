/*
 * Tests batch planning against a disk held in memory: tree_disk implements disk_view from a set of
 * folder paths and a map of file contents, and plan_batch walks the given files and folders
 * through it to sort what to convert from what to skip and to choose each MP3 name. The same file
 * pins down the helpers that parse typed, pasted or dialog-chosen path lists, the check for
 * whether input is a batch at all, and the summary and failure-list texts shown after a run.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "conversion/batch_plan.h"
#include "conversion/conversion_names.h"

namespace {
// The SILK magic with the two bytes after it; the explicit length keeps the zero byte inside the
// text.
const Text silk = Text("#!SILK_V3\x0c\x00", 11);
// The same magic behind a one-byte marker, so plans see both forms of a SILK file.
const Text wechat_silk = "\x02" + silk;

// A disk made of a few paths: folders, and files with their content.
class tree_disk final : public disk_view {
public:
    // Builders return *this so a test can chain a whole tree in one expression; a folder is stored
    // under the exact path given, so callers pass it without a trailing backslash.
    tree_disk& folder(const Text& path)
    {
        folders_.insert(path);
        return *this;
    }
    // Adding the same path twice keeps the last content.
    tree_disk& file(const Text& path, const Text& content)
    {
        files_[path] = content;
        return *this;
    }

    bool is_folder(const Text& path) const override { return folders_.contains(without_trailing_backslash(path)); }
    bool exists(const Text& path) const override { return is_folder(path) || files_.contains(path); }
    // Lists only direct children, folders before files, each by its name relative to folder.
    std::vector<folder_entry> list_folder(const Text& folder) const override
    {
        std::vector<folder_entry> entries;
        // Backwards: the walk must not depend on the order a disk lists in.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            if (const auto name = child_name(folder, *it))
                entries.push_back({*name, true});
        for (auto it = files_.rbegin(); it != files_.rend(); ++it)
            if (const auto name = child_name(folder, it->first))
                entries.push_back({*name, false});
        return entries;
    }
    // Returns at most count leading bytes, or empty text for a path that is no file, so a missing
    // file reads like an empty one.
    Text read_head(const Text& path, int count) const override
    {
        const auto it = files_.find(path);
        return it == files_.end() ? Text() : it->second.substr(0, count);
    }

private:
    // A path counts as a child only when directory_of gives exactly folder, so E:\v\sub\b is not
    // listed under E:\v; the name starts after folder and one separator.
    static std::optional<Text> child_name(const Text& folder, const Text& path)
    {
        if (path == folder || directory_of(path) != folder)
            return std::nullopt;
        return path.substr(folder.size() + 1);
    }

    std::set<Text> folders_;
    std::map<Text, Text> files_;
};

// Just the plan's source paths, in plan order, so one expectation can check both membership and
// order.
std::vector<Text> sources_of(const batch_plan& plan)
{
    std::vector<Text> sources;
    for (const batch_item& item : plan.items)
        sources.push_back(item.source);
    return sources;
}

// Repeats are dropped, keeping the first spelling, and the cases show ASCII letters compared
// without case (E:\A.silk and e:\a.SILK are one path) while Ä and ä stay two. Quotes let a piece
// hold a semicolon and are removed from the result.
TEST(split_path_list, splits_trims_and_drops_empty_and_repeated_pieces)
{
    const struct {
        const char* text;
        std::vector<Text> paths;
    } cases[] = {
        {R"(E:\voice\a.silk)", {R"(E:\voice\a.silk)"}},
        {R"(E:\a.silk;E:\b.amr)", {R"(E:\a.silk)", R"(E:\b.amr)"}},
        {R"(  E:\my voice\a b.silk ; E:\c.silk;)", {R"(E:\my voice\a b.silk)", R"(E:\c.silk)"}},
        {";;  ;", {}},
        {"", {}},
        {R"(E:\A.silk;e:\a.SILK;E:\b)", {R"(E:\A.silk)", R"(E:\b)"}},
        {R"(E:\음성\Ä.silk;E:\음성\ä.silk)", {R"(E:\음성\Ä.silk)", R"(E:\음성\ä.silk)"}},
        {R"("E:\语音;备份.silk";E:\b.silk)", {R"(E:\语音;备份.silk)", R"(E:\b.silk)"}},
        {R"( "E:\my voice\a.silk" ; "E:\c;d" )", {R"(E:\my voice\a.silk)", R"(E:\c;d)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_path_list(c.text), c.paths) << c.text;
}

// Quotes are added only to a path with a semicolon when there are several; a single path is
// returned as it is, and each multi-path list must survive join then split unchanged.
TEST(join_path_list, quotes_a_path_with_a_semicolon_among_several_and_gives_one_path_as_it_is)
{
    const std::vector<std::vector<Text>> lists = {
        {R"(E:\a b)", R"(E:\c)"},
        {R"(E:\语音;备份.silk)", R"(E:\b.silk)"},
        {R"(E:\x;y)", R"(E:\;)", R"(E:\z)"},
    };
    for (const auto& paths : lists)
        EXPECT_EQ(split_path_list(join_path_list(paths)), paths) << join_path_list(paths);
    EXPECT_EQ(join_path_list({R"(E:\a b)", R"(E:\c)"}), R"(E:\a b;E:\c)");
    EXPECT_EQ(join_path_list({R"(E:\语音;备份.silk)", R"(E:\b.silk)"}), R"("E:\语音;备份.silk";E:\b.silk)");
    EXPECT_EQ(join_path_list({R"(E:\语音;备份.silk)"}), R"(E:\语音;备份.silk)");
    EXPECT_EQ(join_path_list({}), "");
}

// Blanks are trimmed outside and inside a matching pair of quotes.
TEST(cleaned_path, removes_the_blanks_and_quotes_around_a_typed_or_pasted_path)
{
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {R"(E:\v\a.silk)", R"(E:\v\a.silk)"},
        {R"("E:\my voice\a.silk")", R"(E:\my voice\a.silk)"},  // Explorer's "Copy as path"
        {"  \tE:\\v\\a.silk \r\n", R"(E:\v\a.silk)"},
        {R"(  "E:\v\a.silk"  )", R"(E:\v\a.silk)"},
        {R"(" E:\v\a.silk ")", R"(E:\v\a.silk)"},
        {R"("E:\v\a.silk)", R"("E:\v\a.silk)"},  // one quote alone is no pair: left to fail as typed
        {R"("")", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleaned_path(c.typed), c.path) << c.typed;
}

// The dialog buffer is zero-separated: with one file it is the path alone, with several the folder
// comes first, then each name, ending in two zeros. A folder already ending in a backslash, such
// as a drive root, gets no second one.
TEST(selection_from_dialog, gives_one_path_or_the_folder_joined_to_each_name)
{
    using namespace std::string_literals;
    EXPECT_EQ(selection_from_dialog("E:\\voice\\a.silk\0"s, false), R"(E:\voice\a.silk)");
    EXPECT_EQ(selection_from_dialog("E:\\my voice\0a.silk\0b c.amr\0\0"s, true),
              R"(E:\my voice\a.silk;E:\my voice\b c.amr)");
    EXPECT_EQ(selection_from_dialog("E:\\\0a.silk\0b.silk\0\0"s, true), R"(E:\a.silk;E:\b.silk)");
    EXPECT_EQ(selection_from_dialog("E:\\음성 메시지\0😀.silk\0Straße.silk\0\0"s, true),
              R"(E:\음성 메시지\😀.silk;E:\음성 메시지\Straße.silk)");
}

// A drive root loses its backslash too, leaving only the drive letter and colon.
TEST(without_trailing_backslash, drops_only_a_backslash_at_the_end)
{
    // "癨" is 0xB0 0x5C in code page 936, but only the backslash itself is that byte in UTF-8.
    EXPECT_EQ(without_trailing_backslash(R"(E:\癨)"), R"(E:\癨)");
    EXPECT_EQ(without_trailing_backslash(R"(E:\癨\)"), R"(E:\癨)");
    EXPECT_EQ(without_trailing_backslash(R"(E:\voice\)"), R"(E:\voice)");
    EXPECT_EQ(without_trailing_backslash(R"(E:\)"), "E:");
}

// Covers nested folders, a folder with non-ASCII letters, a SILK file under an AMR name, real AMR
// files, a text file, a source whose MP3 already exists, and the failure list left by an earlier
// run.
TEST(plan_batch, walks_nested_folders_and_sorts_out_what_is_not_to_convert)
{
    const Text unicode_folder = R"(E:\v\语音 Straße 😀)";
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .folder(R"(E:\v\sub)")
        .folder(R"(E:\v\sub\deeper)")
        .folder(unicode_folder)
        .file(R"(E:\v\a.silk)", wechat_silk)
        .file(R"(E:\v\msg 1.amr)", silk)  // SILK under an AMR name
        .file(R"(E:\v\real.amr)", "#!AMR\n...")
        .file(R"(E:\v\wide.awb)", "#!AMR-WB\n...")
        .file(R"(E:\v\notes.txt)", "hello")
        .file(R"(E:\v\done.silk)", silk)
        .file(R"(E:\v\done.mp3)", "ID3")  // converted before: not overwritten
        .file(R"(E:\v\Velmora-失败.txt)", "old")  // our own list is no input
        .file(R"(E:\v\sub\b)", silk)
        .file(R"(E:\v\sub\deeper\c.SILK)", silk)
        .file(unicode_folder + "\\d.silk", silk);

    // Both spellings of the root must give the same plan.
    for (const char* root : {R"(E:\v)", R"(E:\v\)"}) {
        const batch_plan plan = plan_batch({root}, disk);
        // Sources come in byte order of the full path, so files in subfolders sit among their
        // siblings and the folder whose name starts above ASCII comes last; the walk reaches two
        // levels down.
        ASSERT_EQ(sources_of(plan),
                  (std::vector<Text>{R"(E:\v\a.silk)", R"(E:\v\msg 1.amr)", R"(E:\v\real.amr)",
                                     R"(E:\v\sub\b)", R"(E:\v\sub\deeper\c.SILK)", R"(E:\v\wide.awb)",
                                     unicode_folder + "\\d.silk"}))
            << root;
        // The MP3 replaces whatever extension the source has, and a name without one just gains
        // .mp3.
        EXPECT_EQ(plan.items[1].mp3, R"(E:\v\msg 1.mp3)");
        EXPECT_EQ(plan.items[3].mp3, R"(E:\v\sub\b.mp3)");
        EXPECT_EQ(plan.items[5].mp3, R"(E:\v\wide.mp3)");
        EXPECT_EQ(plan.items[6].mp3, unicode_folder + "\\d.mp3");
        // notes.txt is the only not_silk file and done.silk the only one whose MP3 exists;
        // done.mp3 and the failure list count as neither.
        EXPECT_EQ(plan.counts.not_silk, 1);
        EXPECT_EQ(plan.counts.mp3_exists, 1);
        EXPECT_TRUE(plan.failures.empty());
        // The list path lies in the root folder even though nothing failed.
        EXPECT_EQ(plan.failure_list_path, R"(E:\v\Velmora-失败.txt)");
    }
    // A folder outside every code page, named by itself.
    EXPECT_EQ(sources_of(plan_batch({unicode_folder}, disk)), std::vector<Text>{unicode_folder + "\\d.silk"});
}

// Order follows the input: E:\w expands to x.silk, the later explicit x.silk is not taken twice,
// and E:\gone.silk becomes a failure instead of stopping the plan. The walk of E:\w passes over
// y.MP3, yet naming it directly makes it a source.
TEST(plan_batch, takes_several_files_and_folders_once_each_and_reports_missing_paths)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .folder(R"(E:\w)")
        .file(R"(E:\v\a.silk)", silk)
        .file(R"(E:\v\a.amr)", silk)  // would write the same a.mp3
        .file(R"(E:\w\x.silk)", silk)
        .file(R"(E:\w\y.MP3)", silk);  // a voice file under an MP3 name: never its own output

    const batch_plan plan = plan_batch(
        {R"(E:\v\a.silk)", R"(E:\w)", R"(E:\w\x.silk)", R"(E:\gone.silk)", R"(E:\v\a.amr)", R"(E:\w\y.MP3)"}, disk);

    EXPECT_EQ(sources_of(plan), (std::vector<Text>{R"(E:\v\a.silk)", R"(E:\w\x.silk)", R"(E:\v\a.amr)",
                                                   R"(E:\w\y.MP3)"}));
    // a.amr would share a.mp3 with a.silk, so it keeps its whole name plus .mp3; the same rule
    // gives y.MP3.mp3, so a source is never its own output.
    EXPECT_EQ(plan.items[2].mp3, R"(E:\v\a.amr.mp3)");
    EXPECT_EQ(plan.items[3].mp3, R"(E:\w\y.MP3.mp3)");
    EXPECT_EQ(plan.counts.mp3_exists, 0);
    ASSERT_EQ(plan.failures.size(), 1u);
    EXPECT_EQ(plan.failures[0].source, R"(E:\gone.silk)");
    // With a file as the first input, the list goes into that file's folder.
    EXPECT_EQ(plan.failure_list_path, R"(E:\v\Velmora-失败.txt)");
}

TEST(plan_batch, gives_sources_that_would_share_an_mp3_their_whole_name_and_keeps_only_older_mp3s)
{
    // All three sources would map to x.mp3. With no MP3 yet, x takes it and the others keep their
    // whole names; when all three MP3s exist, each source is skipped; when only x.mp3 exists, x is
    // skipped and the other two still avoid that name.
    const struct {
        const char* name;
        std::vector<Text> existing_mp3s;  // before the batch
        std::vector<std::pair<Text, Text>> items;  // source, MP3
        int mp3_exists;
    } cases[] = {
        {"three messages, no MP3 yet",
         {},
         {{R"(E:\v\x)", R"(E:\v\x.mp3)"},
          {R"(E:\v\x.amr)", R"(E:\v\x.amr.mp3)"},
          {R"(E:\v\x.silk)", R"(E:\v\x.silk.mp3)"}},
         0},
        {"the next batch after them",
         {R"(E:\v\x.mp3)", R"(E:\v\x.amr.mp3)", R"(E:\v\x.silk.mp3)"},
         {},
         3},
        {"only the first message's MP3 from before",
         {R"(E:\v\x.mp3)"},
         {{R"(E:\v\x.amr)", R"(E:\v\x.amr.mp3)"}, {R"(E:\v\x.silk)", R"(E:\v\x.silk.mp3)"}},
         1},
    };
    for (const auto& c : cases) {
        tree_disk disk;
        disk.folder(R"(E:\v)").file(R"(E:\v\x)", silk).file(R"(E:\v\x.amr)", wechat_silk).file(R"(E:\v\x.silk)", silk);
        for (const Text& mp3 : c.existing_mp3s)
            disk.file(mp3, "ID3");
        const batch_plan plan = plan_batch({R"(E:\v)"}, disk);
        std::vector<std::pair<Text, Text>> items;
        for (const batch_item& item : plan.items)
            items.emplace_back(item.source, item.mp3);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(plan.counts.mp3_exists, c.mp3_exists) << c.name;
    }

    // A whole name taken by another source's own MP3 name: one ".mp3" more.
    tree_disk disk;
    disk.folder(R"(E:\v)").file(R"(E:\v\x.silk)", silk).file(R"(E:\v\x.silk.amr)", silk).file(R"(E:\v\x.amr)", silk);
    // In this order x.silk.amr claims x.silk.mp3 and x.amr claims x.mp3, so x.silk finds both its
    // short and its whole name taken and gets x.silk.mp3.mp3.
    const batch_plan plan = plan_batch({R"(E:\v\x.silk.amr)", R"(E:\v\x.amr)", R"(E:\v\x.silk)"}, disk);
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[0].mp3, R"(E:\v\x.silk.mp3)");
    EXPECT_EQ(plan.items[1].mp3, R"(E:\v\x.mp3)");
    EXPECT_EQ(plan.items[2].mp3, R"(E:\v\x.silk.mp3.mp3)");
}

// Leftover .part files starting with a tilde are neither sources nor counted as not_silk, whatever
// their letter case or content.
TEST(plan_batch, never_takes_what_a_killed_run_left_as_input)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\a.silk)", silk)
        .file(R"(E:\v\~velmora-1f4-3.part)", "ID3")
        .file(R"(E:\v\~Velmora-9.PART)", silk);
    const batch_plan plan = plan_batch({R"(E:\v)"}, disk);
    EXPECT_EQ(sources_of(plan), std::vector<Text>{R"(E:\v\a.silk)"});
    EXPECT_EQ(plan.counts.not_silk, 0);
}

TEST(is_batch_request, for_a_folder_or_several_paths_but_not_for_one_file)
{
    tree_disk disk;
    disk.folder(R"(E:\v)").file(R"(E:\v\a;b.silk)", silk).file(R"(E:\v\c.silk)", silk);
    EXPECT_TRUE(is_batch_request(R"(E:\v)", disk));
    EXPECT_TRUE(is_batch_request(R"(E:\v\)", disk));
    EXPECT_TRUE(is_batch_request(R"(E:\v\c.silk;E:\v\d.silk)", disk));
    EXPECT_TRUE(is_batch_request(R"( "E:\v" )", disk));
    EXPECT_TRUE(is_batch_request(R"("E:\v\a;b.silk";E:\v\c.silk)", disk));
    EXPECT_FALSE(is_batch_request(R"("E:\v\a;b.silk")", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\a;b.silk)", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\c.silk)", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\gone.silk)", disk));
    EXPECT_FALSE(is_batch_request("", disk));
}

// Skipped is not_silk plus mp3_exists, 2 + 3 = 5. Of seven failures only the first five are
// listed, then an ellipsis line, and the list file ends the text only when its path is not empty.
TEST(batch_summary_text, gives_the_counts_the_first_failures_and_the_list_file)
{
    const batch_counts counts{.converted = 9, .not_silk = 2, .mp3_exists = 3};
    EXPECT_EQ(batch_summary_text(counts, {}, R"(E:\v\list.txt)"),
              "批量转换结束\r\n已转换：9 个\r\n已跳过：5 个（不是silk语音 2 个，MP3已存在 3 个）\r\n失败：0 个");

    std::vector<batch_failure> failures;
    for (int i = 1; i <= 7; ++i)
        failures.push_back({"E:\\v\\" + std::to_string(i), "reason"});
    const Text text = batch_summary_text(counts, failures, R"(E:\v\list.txt)");
    EXPECT_NE(text.find("失败：7 个\r\nE:\\v\\1：reason\r\n"), Text::npos);
    EXPECT_NE(text.find("E:\\v\\5：reason\r\n……\r\n"), Text::npos);
    EXPECT_EQ(text.find(R"(E:\v\6)"), Text::npos);
    EXPECT_TRUE(text.ends_with(R"(E:\v\list.txt)"));
    EXPECT_TRUE(batch_summary_text(counts, failures, "").ends_with("……")) << "a list written nowhere is not named";

    // The failure list starts with the UTF-8 byte-order mark and has one tab-separated path and
    // reason per CRLF line.
    EXPECT_EQ(failure_list_text({failures[0], failures[6]}), "\xEF\xBB\xBF" "E:\\v\\1\treason\r\nE:\\v\\7\treason\r\n");
    // The caption gives the current position over the total.
    EXPECT_EQ(batch_caption(3, 120), "Velmora — 3/120");
}
}  // namespace

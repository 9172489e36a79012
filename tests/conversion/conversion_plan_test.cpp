/*
 * Tests how plan_conversions turns a request (one path, a quoted path, or a joined list of paths)
 * into a plan of voice files to convert, refusals, skipped counts, failures and MP3 or merge
 * target names. Instead of the real file system it uses tree_disk, an in-memory disk_view that
 * holds folders, file contents, read error codes and write times, and answers the listing,
 * head-reading and stamp queries the planner makes. Each test builds a fresh disk, calls
 * plan_conversions (with the merge flag for merge plans) and compares whole lists of sources, so
 * order is checked as well as content. Several tests add the MP3s an earlier run would have
 * written and plan again on the same disk, to check that a later batch recognises them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "common/path_rules.h"
#include "conversion/conversion_messages.h"
#include "conversion/conversion_plan.h"
#include "tests/conversion/id3v2_fixture.h"

namespace {
// The count of 11 takes every byte of the literal, including the final zero byte, which building
// from a plain C string without a count would drop at the first zero.
const Text silk = Text("#!SILK_V3\x0c\x00", 11);
// The same header with one extra byte in front; the tests expect both forms to count as a voice.
const Text wechat_silk = "\x02" + silk;

// A disk made of a few paths: folders, and files with their content.
class tree_disk final : public disk_view {
public:
    // Stores the path exactly as given; is_folder strips a trailing backslash from its query, so
    // folders must be registered without one.
    tree_disk& folder(const Text& path)
    {
        folders_.insert(path);
        return *this;
    }
    // A later call for the same path overwrites its content, which lets tests replace or add MP3s
    // between two plans.
    tree_disk& file(const Text& path, const Text& content)
    {
        files_[path] = content;
        return *this;
    }
    // A voice file the system refuses to read, with the system's code.
    tree_disk& unreadable_file(const Text& path, unsigned long read_error)
    {
        // The content is still a valid voice, so only the read error, not the bytes, can keep the
        // planner from taking it; read_head checks this map first.
        read_errors_[path] = read_error;
        return file(path, wechat_silk);
    }

    // Both "E:\v" and "E:\v\" find the folder registered as "E:\v".
    bool is_folder(const Text& path) const override { return folders_.contains(without_trailing_backslash(path)); }
    // An unreadable file still exists, since unreadable_file also records content.
    bool exists(const Text& path) const override { return is_folder(path) || files_.contains(path); }
    // Returns only direct children, folders before files, each group in reverse path order, so a
    // planner that relied on listing order would give the wrong sequence.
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
    // Returns at most count bytes; a missing path gives empty content with no error code, while a
    // path with a recorded error gives empty content plus that code.
    file_head read_head(const Text& path, int count) const override
    {
        if (const auto error = read_errors_.find(path); error != read_errors_.end())
            return {Text(), error->second};
        const auto it = files_.find(path);
        return {it == files_.end() ? Text() : it->second.substr(0, count)};
    }
    // Write times are kept apart from contents; a file with no recorded time reports 0.
    tree_disk& written_at(const Text& path, std::uint64_t time)
    {
        write_times_[path] = time;
        return *this;
    }
    // Size is the content length (11 for silk) or -1 for any path that is not a file, folders
    // included.
    file_stamp stamp(const Text& path) const override
    {
        const auto it = files_.find(path);
        const auto time = write_times_.find(path);
        return {it == files_.end() ? -1 : static_cast<std::int64_t>(it->second.size()),
                time == write_times_.end() ? 0 : time->second};
    }

private:
    // Accepts only direct children: for folder E:\v, E:\v\a.silk gives "a.silk", but E:\v\sub\b
    // gives nothing because its directory is E:\v\sub. The +1 drops the backslash after the
    // folder.
    static std::optional<Text> child_name(const Text& folder, const Text& path)
    {
        if (path == folder || directory_of(path) != folder)
            return std::nullopt;
        return path.substr(folder.size() + 1);
    }

    // Ordered containers keep list_folder's output the same from run to run.
    std::set<Text> folders_;
    std::map<Text, Text> files_;
    // Read error codes by path; an entry here wins over the content in files_.
    std::map<Text, unsigned long> read_errors_;
    std::map<Text, std::uint64_t> write_times_;
};

// The sources of conversions or of failures, in their order.
template <typename Item>
std::vector<Text> sources_of(const std::vector<Item>& items)
{
    // Works for any item with a source member, planned_conversion and conversion_failure alike.
    std::vector<Text> sources;
    for (const Item& item : items)
        sources.push_back(item.source);
    return sources;
}

std::vector<Text> sources_of(const conversion_plan& plan)
{
    return sources_of(plan.conversions);
}

// One input path and the MP3 path mp3_path_for must give for it.
struct mp3_name_case {
    const char* input;
    const char* mp3;
};

class mp3_name : public testing::TestWithParam<mp3_name_case> {};

TEST_P(mp3_name, replaces_only_the_extension_of_the_file_name_and_never_names_the_input_itself)
{
    EXPECT_EQ(mp3_path_for(GetParam().input), GetParam().mp3);
}

// Only an extension in the file name itself is replaced: a dot in a folder name is ignored, a name
// that is only ".silk" gets ".mp3" appended, and an input already ending in .mp3 in any letter
// case gets another ".mp3", so the output never equals the input.
INSTANTIATE_TEST_SUITE_P(paths, mp3_name,
                         testing::Values(mp3_name_case{R"(E:\voice\msg.silk)", R"(E:\voice\msg.mp3)"},
                                         mp3_name_case{R"(E:\voice\msg)", R"(E:\voice\msg.mp3)"},
                                         mp3_name_case{R"(E:\rel1.0\voice_silk)", R"(E:\rel1.0\voice_silk.mp3)"},
                                         mp3_name_case{R"(E:\voice\a.b.silk)", R"(E:\voice\a.b.mp3)"},
                                         mp3_name_case{R"(E:\voice\.silk)", R"(E:\voice\.silk.mp3)"},
                                         mp3_name_case{"msg.amr", "msg.mp3"},
                                         mp3_name_case{R"(E:\voice\x.mp3)", R"(E:\voice\x.mp3.mp3)"},
                                         mp3_name_case{R"(E:\voice\X.MP3)", R"(E:\voice\X.MP3.mp3)"},
                                         mp3_name_case{R"(E:\voice\x.Mp3)", R"(E:\voice\x.Mp3.mp3)"},
                                         mp3_name_case{R"(E:\v.mp3\msg)", R"(E:\v.mp3\msg.mp3)"},
                                         mp3_name_case{R"(E:\음성 메시지\Straße 😀.silk)",
                                                       R"(E:\음성 메시지\Straße 😀.mp3)"},
                                         mp3_name_case{R"(E:\中文.录音\语音)", R"(E:\中文.录音\语音.mp3)"}));

TEST(single_file_plan, converts_a_voice_whatever_its_name_and_refuses_the_rest_with_a_reason)
{
    tree_disk disk;
    // Contents cover both header forms, a non-voice, and a header that differs in its first byte.
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\msg.amr)", wechat_silk)
        .file(R"(E:\v\msg.mp3)", "ID3")  // made before: a single file is converted again all the same
        .file(R"(E:\v\a;b.silk)", silk)
        .file(R"(E:\v\notes.silk)", "hello")
        .file(R"(E:\v\lenient.silk)", "X!SILK_V3");
    // Quotes and surrounding spaces are stripped from the request, a semicolon inside one existing
    // file's name does not split it, and a quoted empty path is refused like an empty one.
    const struct {
        const char* request;
        refusal refused;
        const char* source;  // converted, or named by the refusal
    } cases[] = {
        {R"(E:\v\msg.amr)", refusal::none, R"(E:\v\msg.amr)"},
        {R"(  "E:\v\msg.amr" )", refusal::none, R"(E:\v\msg.amr)"},
        {R"(E:\v\a;b.silk)", refusal::none, R"(E:\v\a;b.silk)"},
        {"", refusal::empty_path, ""},
        {R"( "" )", refusal::empty_path, ""},
        {R"(E:\v\gone.silk)", refusal::missing_file, R"(E:\v\gone.silk)"},
        {R"(E:\v\notes.silk)", refusal::not_a_voice, R"(E:\v\notes.silk)"},
        {R"(E:\v\lenient.silk)", refusal::not_a_voice, R"(E:\v\lenient.silk)"},
    };
    for (const auto& c : cases) {
        const conversion_plan plan = plan_conversions(c.request, disk);
        EXPECT_TRUE(plan.single_file) << c.request;
        EXPECT_EQ(plan.refused, c.refused) << c.request;
        // On success exactly one conversion with the MP3 name mp3_path_for gives; on refusal no
        // conversions, and refused_path names the unquoted path, or is empty for an empty request.
        if (c.refused == refusal::none) {
            ASSERT_EQ(plan.conversions.size(), 1u) << c.request;
            EXPECT_EQ(plan.conversions[0].source, c.source);
            EXPECT_EQ(plan.conversions[0].mp3, mp3_path_for(c.source));
        } else {
            EXPECT_TRUE(plan.conversions.empty()) << c.request;
            EXPECT_EQ(plan.refused_path, c.source) << c.request;
        }
    }
    // A folder is never planned as a single file.
    EXPECT_FALSE(plan_conversions(R"(E:\v)", disk).single_file);
}

TEST(batch_plan, walks_nested_folders_and_sorts_out_what_is_not_to_convert)
{
    const Text unicode_folder = R"(E:\v\语音 Straße 😀)";
    tree_disk disk;
    // Expected sorting: notes.txt is no voice, done.silk is skipped because done.mp3 exists, and
    // the failure list's file is ignored without being counted; real.amr and wide.awb carry their
    // own headers and are taken.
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

    // With and without a trailing backslash the root must yield the same plan.
    for (const char* root : {R"(E:\v)", R"(E:\v\)"}) {
        const conversion_plan plan = plan_conversions(root, disk);
        // Files and subfolders are interleaved by name, and each subfolder's voices come at the
        // subfolder's place: sub falls between real.amr and wide.awb.
        ASSERT_EQ(sources_of(plan),
                  (std::vector<Text>{R"(E:\v\a.silk)", R"(E:\v\msg 1.amr)", R"(E:\v\real.amr)",
                                     R"(E:\v\sub\b)", R"(E:\v\sub\deeper\c.SILK)", R"(E:\v\wide.awb)",
                                     unicode_folder + "\\d.silk"}))
            << root;
        // A replaced .amr extension, an appended .mp3 for a name without one, and a replaced .awb
        // extension.
        EXPECT_EQ(plan.conversions[1].mp3, R"(E:\v\msg 1.mp3)");
        EXPECT_EQ(plan.conversions[3].mp3, R"(E:\v\sub\b.mp3)");
        EXPECT_EQ(plan.conversions[5].mp3, R"(E:\v\wide.mp3)");
        EXPECT_EQ(plan.conversions[6].mp3, unicode_folder + "\\d.mp3");
        // Only notes.txt; the failure list's own file is not counted.
        EXPECT_EQ(plan.skipped.not_a_voice, 1);
        EXPECT_EQ(plan.skipped.mp3_exists, 1);
        EXPECT_TRUE(plan.failures.empty());
        // The failure list goes into the root folder of the request.
        EXPECT_EQ(plan.failure_list_path, R"(E:\v\Velmora-失败.txt)");
    }
    // A folder outside every code page, named by itself.
    EXPECT_EQ(sources_of(plan_conversions(unicode_folder, disk)), std::vector<Text>{unicode_folder + "\\d.silk"});
}

TEST(batch_plan, takes_several_files_and_folders_once_each_and_reports_missing_paths)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .folder(R"(E:\w)")
        .file(R"(E:\v\a.silk)", silk)
        .file(R"(E:\v\a.amr)", silk)  // would write the same a.mp3
        .file(R"(E:\w\x.silk)", silk)
        .file(R"(E:\w\y.MP3)", silk);  // a voice file under an MP3 name: the folder's walk takes it

    // The folder E:\w is walked where it is named; its later repeat of x.silk and the repeat of
    // y.MP3 are not taken twice, and the missing path becomes a failure rather than a refusal.
    const conversion_plan plan = plan_conversions(join_path_list(
        {R"(E:\v\a.silk)", R"(E:\w)", R"(E:\w\x.silk)", R"(E:\gone.silk)", R"(E:\v\a.amr)", R"(E:\w\y.MP3)"}), disk);

    // a.amr keeps its place at the end, after the folder's files.
    EXPECT_EQ(sources_of(plan), (std::vector<Text>{R"(E:\v\a.silk)", R"(E:\w\x.silk)", R"(E:\w\y.MP3)",
                                                   R"(E:\v\a.amr)"}));
    // An .MP3 name keeps its extension and gets another, as mp3_path_for does.
    EXPECT_EQ(plan.conversions[2].mp3, R"(E:\w\y.MP3.mp3)");
    // a.mp3 is already a.silk's in this batch, so a.amr gets its whole name; a name claimed inside
    // the batch is not counted as an existing MP3.
    EXPECT_EQ(plan.conversions[3].mp3, R"(E:\v\a.amr.mp3)");
    EXPECT_EQ(plan.skipped.mp3_exists, 0);
    ASSERT_EQ(plan.failures.size(), 1u);
    EXPECT_EQ(plan.failures[0].source, R"(E:\gone.silk)");
    // Here E:\v, the folder of the first path named.
    EXPECT_EQ(plan.failure_list_path, R"(E:\v\Velmora-失败.txt)");
}

TEST(batch_plan, gives_sources_that_would_share_an_mp3_their_whole_name_and_keeps_only_older_mp3s)
{
    // Each case lists the MP3s on disk beforehand, the expected source and MP3 pairs, and how many
    // voices are skipped as already converted.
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
    // x, x.amr and x.silk would all map to x.mp3; with none on disk each gets its whole name plus
    // ".mp3", and any MP3 already there counts that voice as done. With only x.mp3 present, x is
    // skipped while the other two still use whole names.
    for (const auto& c : cases) {
        tree_disk disk;
        // A fresh disk for each case, so MP3s from one case never leak into the next.
        disk.folder(R"(E:\v)").file(R"(E:\v\x)", silk).file(R"(E:\v\x.amr)", wechat_silk).file(R"(E:\v\x.silk)", silk);
        for (const Text& mp3 : c.existing_mp3s)
            disk.file(mp3, "ID3");
        const conversion_plan plan = plan_conversions(R"(E:\v)", disk);
        std::vector<std::pair<Text, Text>> items;
        for (const planned_conversion& conversion : plan.conversions)
            items.emplace_back(conversion.source, conversion.mp3);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(plan.skipped.mp3_exists, c.mp3_exists) << c.name;
    }

    // A whole name taken by another source's own MP3 name: one ".mp3" more.
    tree_disk disk;
    disk.folder(R"(E:\v)").file(R"(E:\v\x.silk)", silk).file(R"(E:\v\x.silk.amr)", silk).file(R"(E:\v\x.amr)", silk);
    // Planned in the order named, not by a folder walk.
    const conversion_plan plan = plan_conversions(join_path_list({R"(E:\v\x.silk.amr)", R"(E:\v\x.amr)", R"(E:\v\x.silk)"}), disk);
    ASSERT_EQ(plan.conversions.size(), 3u);
    EXPECT_EQ(plan.conversions[0].mp3, R"(E:\v\x.silk.mp3)");
    EXPECT_EQ(plan.conversions[1].mp3, R"(E:\v\x.mp3)");
    // x.silk would collide with x.amr at x.mp3, and its whole name x.silk.mp3 is already
    // x.silk.amr's, hence a third extension.
    EXPECT_EQ(plan.conversions[2].mp3, R"(E:\v\x.silk.mp3.mp3)");
}

// The MP3 an earlier run made from a voice of this name, size and time.
Text mp3_made_from(const Text& name, const Text& voice, std::uint64_t time)
{
    // Size is taken from the content length, so it matches what tree_disk::stamp reports for the
    // same bytes: 11 for silk, 15 for silk plus "more".
    const voice_record record{name, {static_cast<std::int64_t>(voice.size()), time}};
    // An ID3v2 tag holding one TXXX frame whose text records the source name, size and write time,
    // followed by two further bytes.
    return id3v2_tag(id3v2_frame("TXXX", txxx_body(voice_record_description, voice_record_text(record))))
        + "\xFF\xFB";
}

TEST(batch_plan, knows_which_voice_an_mp3_was_made_from)
{
    // Each case puts a different x.mp3 beside x.silk (11 bytes, written at 7) and states the
    // expected pairs, whether the MP3 is replaced and the skipped count.
    const struct {
        const char* name;
        Text x_mp3;                                // E:\v\x.mp3 before the batch
        std::vector<std::pair<Text, Text>> items;  // source, MP3
        bool replaces;
        int mp3_exists;
    } cases[] = {
        {"made from x.silk, unchanged", mp3_made_from("x.silk", silk, 7), {}, false, 1},
        {"made from x.silk, which has grown since", mp3_made_from("x.silk", silk + "more", 7),
         {{R"(E:\v\x.silk)", R"(E:\v\x.mp3)"}}, true, 0},
        {"made from x.silk, which was written to since", mp3_made_from("X.SILK", silk, 6),
         {{R"(E:\v\x.silk)", R"(E:\v\x.mp3)"}}, true, 0},
        {"made from x, another voice", mp3_made_from("x", silk, 7),
         {{R"(E:\v\x.silk)", R"(E:\v\x.silk.mp3)"}}, false, 0},
        {"the user's own", "ID3", {}, false, 1},
    };
    for (const auto& c : cases) {
        tree_disk disk;
        disk.folder(R"(E:\v)").file(R"(E:\v\x.silk)", silk).written_at(R"(E:\v\x.silk)", 7).file(R"(E:\v\x.mp3)", c.x_mp3);
        const conversion_plan plan = plan_conversions(R"(E:\v)", disk);
        std::vector<std::pair<Text, Text>> items;
        for (const planned_conversion& conversion : plan.conversions) {
            items.emplace_back(conversion.source, conversion.mp3);
            // Every conversion in a case must carry the same replaces_mp3 flag.
            EXPECT_EQ(conversion.replaces_mp3, c.replaces) << c.name;
        }
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(plan.skipped.mp3_exists, c.mp3_exists) << c.name;
    }

    // x.silk converted alone made x.mp3; a voice x beside it takes the next name,
    // and the MP3s both voices made are found again by the next batch.
    tree_disk disk;
    // The record matches x.silk exactly (size 11, time 0, which is the default), so x.silk is
    // skipped; x would also take x.mp3, finds it taken by x.silk's MP3, and gets one more ".mp3".
    disk.folder(R"(E:\v)").file(R"(E:\v\x)", silk).file(R"(E:\v\x.silk)", silk)
        .file(R"(E:\v\x.mp3)", mp3_made_from("x.silk", silk, 0));
    const conversion_plan plan = plan_conversions(R"(E:\v)", disk);
    ASSERT_EQ(plan.conversions.size(), 1u);
    EXPECT_EQ(plan.conversions[0].source, R"(E:\v\x)");
    EXPECT_EQ(plan.conversions[0].mp3, R"(E:\v\x.mp3.mp3)");
    EXPECT_FALSE(plan.conversions[0].replaces_mp3);
    EXPECT_EQ(plan.skipped.mp3_exists, 1);
    // The MP3 x's conversion would write, with x's record; the next batch must then find both
    // voices done.
    disk.file(R"(E:\v\x.mp3.mp3)", mp3_made_from("x", silk, 0));
    EXPECT_TRUE(plan_conversions(R"(E:\v)", disk).conversions.empty());
    EXPECT_EQ(plan_conversions(R"(E:\v)", disk).skipped.mp3_exists, 2);
}

TEST(batch_plan, judges_mp3_named_files_by_content_and_never_writes_over_a_voice)
{
    tree_disk disk;
    // Files named .mp3 are judged by their bytes: voice.mp3 holds a voice, song.mp3 and frame.MP3
    // look like MP3s, notes.mp3 is neither.
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\voice.mp3)", wechat_silk)
        .file(R"(E:\v\song.mp3)", "ID3\x04")
        .file(R"(E:\v\frame.MP3)", "\xFF\xE3\x18\xC4")  // as LAME begins an MP3 without a tag
        .file(R"(E:\v\notes.mp3)", "hello")
        .file(R"(E:\v\older.mp3)", silk)
        .file(R"(E:\v\older.mp3.mp3)", "\xFF\xFB\x90")  // its MP3, from an earlier batch
        .file(R"(E:\v\x)", silk)
        .file(R"(E:\v\x.mp3)", silk);  // a voice where x's MP3 would go

    const conversion_plan plan = plan_conversions(R"(E:\v)", disk);
    std::vector<std::pair<Text, Text>> items;
    for (const planned_conversion& conversion : plan.conversions)
        items.emplace_back(conversion.source, conversion.mp3);
    // x's MP3 would be x.mp3, which is a voice, so x takes x.mp3.mp3; x.mp3's own MP3 is also
    // x.mp3.mp3, so it takes one more.
    EXPECT_EQ(items, (std::vector<std::pair<Text, Text>>{{R"(E:\v\voice.mp3)", R"(E:\v\voice.mp3.mp3)"},
                                                         {R"(E:\v\x)", R"(E:\v\x.mp3.mp3)"},
                                                         {R"(E:\v\x.mp3)", R"(E:\v\x.mp3.mp3.mp3)"}}));
    // Only notes.mp3; the two real MP3s are counted in neither field.
    EXPECT_EQ(plan.skipped.not_a_voice, 1);
    // older.mp3, whose MP3 is already there.
    EXPECT_EQ(plan.skipped.mp3_exists, 1);

    const struct {
        const char* request;
        const char* mp3;
    } single_files[] = {
        {R"(E:\v\voice.mp3)", R"(E:\v\voice.mp3.mp3)"},
        {R"(E:\v\x)", R"(E:\v\x.mp3.mp3)"},
        {R"(E:\v\older.mp3)", R"(E:\v\older.mp3.mp3)"},  // an MP3 is replaced, as always
    };
    // A single file gets the same name as in the batch, and for older.mp3 its existing MP3 is not
    // a reason to skip.
    for (const auto& c : single_files) {
        const conversion_plan single = plan_conversions(c.request, disk);
        ASSERT_EQ(single.conversions.size(), 1u) << c.request;
        EXPECT_EQ(single.conversions[0].mp3, c.mp3) << c.request;
    }
}

TEST(batch_plan, walks_each_folder_in_the_natural_order_of_its_names)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .folder(R"(E:\v\第1条)")
        .file(R"(E:\v\第1条\语音.silk)", silk)
        .file(R"(E:\v\第2条.silk)", silk)
        .file(R"(E:\v\第10条.silk)", silk)
        .file(R"(E:\v\msg10.silk)", silk)
        .file(R"(E:\v\MSG9.silk)", silk)
        .file(R"(E:\v\msg1.silk)", silk);
    // Letter case is ignored and digit runs compare as numbers: msg1, MSG9, msg10, and 第1条, 第2条,
    // 第10条, with the folder 第1条 walked at its place among the files.
    EXPECT_EQ(sources_of(plan_conversions(R"(E:\v)", disk)),
              (std::vector<Text>{R"(E:\v\msg1.silk)", R"(E:\v\MSG9.silk)", R"(E:\v\msg10.silk)",
                                 R"(E:\v\第1条\语音.silk)", R"(E:\v\第2条.silk)", R"(E:\v\第10条.silk)"}));
}

TEST(failures_in_plan_order, follow_the_paths_as_named_whatever_order_the_conversions_end_in)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .folder(R"(E:\w)")
        .file(R"(E:\v\msg1.silk)", silk)
        .file(R"(E:\v\msg2.silk)", silk)
        .file(R"(E:\v\msg10.silk)", silk)
        .file(R"(E:\w\a.silk)", silk);
    // Missing paths are named before, between and after the existing ones.
    const conversion_plan plan = plan_conversions(
        join_path_list({R"(E:\gone0.silk)", R"(E:\v)", R"(E:\gone1.silk)", R"(E:\w\a.silk)", R"(E:\gone2.silk)"}),
        disk);
    ASSERT_EQ(sources_of(plan), (std::vector<Text>{R"(E:\v\msg1.silk)", R"(E:\v\msg2.silk)", R"(E:\v\msg10.silk)",
                                                   R"(E:\w\a.silk)"}));

    // As they ended: the third file first; the second one converted.
    const std::vector<conversion_failure> ended = {
        {R"(E:\v\msg10.silk)", "r", 2}, {R"(E:\w\a.silk)", "r", 3}, {R"(E:\v\msg1.silk)", "r", 0}};
    // failures_in_plan_order places each failure where its path falls in the request: gone0 before
    // the folder's files, gone1 between E:\v and a.silk, gone2 last, while msg2, which is not
    // among the failures, is absent.
    EXPECT_EQ(sources_of(failures_in_plan_order(plan, ended)), (std::vector<Text>{R"(E:\gone0.silk)", R"(E:\v\msg1.silk)", R"(E:\v\msg10.silk)",
                                          R"(E:\gone1.silk)", R"(E:\w\a.silk)", R"(E:\gone2.silk)"}));
}

TEST(batch_plan, never_takes_what_a_killed_run_left_as_input)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\a.silk)", silk)
        .file(R"(E:\v\~velmora-1f4-3.part)", "ID3")
        .file(R"(E:\v\~Velmora-9.PART)", silk);
    // Names starting "~" with a .part extension in any case are passed over, even when they hold a
    // voice, and are not counted as no voice.
    const conversion_plan plan = plan_conversions(R"(E:\v)", disk);
    EXPECT_EQ(sources_of(plan), std::vector<Text>{R"(E:\v\a.silk)"});
    EXPECT_EQ(plan.skipped.not_a_voice, 0);
}

TEST(plans, tell_a_file_that_cannot_be_read_by_its_reason_and_never_call_it_no_voice)
{
    // System read error codes handed to tree_disk and to read_failure_reason.
    constexpr unsigned long sharing_violation = 32;
    constexpr unsigned long access_denied = 5;
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\a.silk)", silk)
        .unreadable_file(R"(E:\v\held.silk)", sharing_violation)
        .unreadable_file(R"(E:\v\private.amr)", access_denied);

    // Unreadable files become failures in walk order, with a reason built from the code and path,
    // and never add to not_a_voice.
    const conversion_plan batch = plan_conversions(R"(E:\v)", disk);
    EXPECT_EQ(sources_of(batch), std::vector<Text>{R"(E:\v\a.silk)"});
    EXPECT_EQ(batch.skipped.not_a_voice, 0);
    ASSERT_EQ(batch.failures.size(), 2u);
    EXPECT_EQ(batch.failures[0].source, R"(E:\v\held.silk)");
    EXPECT_EQ(batch.failures[0].reason, read_failure_reason(sharing_violation, R"(E:\v\held.silk)"));
    EXPECT_EQ(batch.failures[1].reason, read_failure_reason(access_denied, R"(E:\v\private.amr)"));

    // Named alone, an unreadable file is refused with the same reason text.
    const conversion_plan single = plan_conversions(R"(E:\v\held.silk)", disk);
    EXPECT_EQ(single.refused, refusal::unreadable);
    EXPECT_EQ(single.refused_path, R"(E:\v\held.silk)");
    EXPECT_EQ(single.refused_reason, read_failure_reason(sharing_violation, R"(E:\v\held.silk)"));
    // Only the file the user named replaces an MP3 that is there.
    EXPECT_TRUE(plan_conversions(R"(E:\v\a.silk)", disk).conversions.at(0).replaces_mp3);
    EXPECT_FALSE(batch.conversions.at(0).replaces_mp3);
}

TEST(is_batch_request, for_a_folder_or_several_paths_but_not_for_one_file)
{
    tree_disk disk;
    disk.folder(R"(E:\v)").file(R"(E:\v\a;b.silk)", silk).file(R"(E:\v\c.silk)", silk);
    // Folders, with or without a trailing backslash or quotes, and lists of several paths are
    // batches even when a listed file is missing.
    EXPECT_TRUE(is_batch_request(R"(E:\v)", disk));
    EXPECT_TRUE(is_batch_request(R"(E:\v\)", disk));
    EXPECT_TRUE(is_batch_request(R"(E:\v\c.silk;E:\v\d.silk)", disk));
    EXPECT_TRUE(is_batch_request(R"( "E:\v" )", disk));
    EXPECT_TRUE(is_batch_request(R"("E:\v\a;b.silk";E:\v\c.silk)", disk));
    // One file whose name holds a semicolon, quoted or not, is not a batch; neither is a single
    // missing file or an empty request.
    EXPECT_FALSE(is_batch_request(R"("E:\v\a;b.silk")", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\a;b.silk)", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\c.silk)", disk));
    EXPECT_FALSE(is_batch_request(R"(E:\v\gone.silk)", disk));
    EXPECT_FALSE(is_batch_request("", disk));
}

}  // namespace

namespace {
// Plans with the merge flag set, checks the plan really is a merge, and returns its sources.
std::vector<Text> merged_sources(const Text& request, const tree_disk& disk)
{
    const conversion_plan plan = plan_conversions(request, disk, true);
    EXPECT_TRUE(plan.merged) << request;
    return sources_of(plan);
}
}  // namespace

TEST(merge_plan, orders_the_voices_by_time_then_by_name_with_numbers_as_numbers)
{
    tree_disk disk;
    disk.folder(R"(E:\lecture)")
        .folder(R"(E:\lecture\later)")
        .file(R"(E:\lecture\ff01.silk)", silk)
        .written_at(R"(E:\lecture\ff01.silk)", 100)
        .file(R"(E:\lecture\0a17.silk)", silk)
        .written_at(R"(E:\lecture\0a17.silk)", 300)
        .file(R"(E:\lecture\later\msg10.silk)", wechat_silk)
        .written_at(R"(E:\lecture\later\msg10.silk)", 200)
        .file(R"(E:\lecture\later\msg9.silk)", wechat_silk)
        .written_at(R"(E:\lecture\later\msg9.silk)", 200)
        .file(R"(E:\lecture\notes.txt)", "text")
        .written_at(R"(E:\lecture\notes.txt)", 50);
    // Sorted by write time first: ff01 (100), then msg9 and msg10 (both 200, the tie broken with 9
    // before 10), then 0a17 (300); the subfolder is walked and notes.txt is no voice.
    const conversion_plan plan = plan_conversions(R"(E:\lecture\)", disk, true);
    EXPECT_EQ(sources_of(plan), (std::vector<Text>{R"(E:\lecture\ff01.silk)", R"(E:\lecture\later\msg9.silk)",
                                                   R"(E:\lecture\later\msg10.silk)", R"(E:\lecture\0a17.silk)"}));
    EXPECT_EQ(plan.skipped.not_a_voice, 1);
    // Each voice keeps its stamp, so the write time used for sorting is in the plan.
    EXPECT_EQ(plan.conversions[0].stamp.last_write, 100u);
    for (const planned_conversion& voice : plan.conversions)
        EXPECT_TRUE(voice.mp3.empty()) << "a merge makes no MP3 of each voice";

    // A voice's own MP3 plays no part: it is neither a reason to skip nor an input.
    disk.file(R"(E:\lecture\ff01.mp3)", "ID3 made from ff01");
    // The four voices are all still there, and ff01.mp3 is not added as an input.
    EXPECT_EQ(merged_sources(R"(E:\lecture)", disk).size(), 4u);
    EXPECT_FALSE(plan_conversions(R"(E:\lecture)", disk).merged) << "unticked: a batch as ever";
}

TEST(merge_plan, names_the_mp3_after_the_folder_and_puts_it_beside_a_named_folder)
{
    tree_disk disk;
    // A folder with a name, and a drive root holding one voice.
    disk.folder(R"(E:\chats\讲座 第2讲)")
        .file(R"(E:\chats\讲座 第2讲\a.silk)", silk)
        .file(R"(E:\chats\讲座 第2讲\b.silk)", silk)
        .folder(R"(F:)")
        .file(R"(F:\c.silk)", silk);
    const struct {
        const char* request;
        const char* directory;
        const char* name;
    } cases[] = {
        {R"(E:\chats\讲座 第2讲)", R"(E:\chats)", "讲座 第2讲"},
        {R"(E:\chats\讲座 第2讲\)", R"(E:\chats)", "讲座 第2讲"},
        // Files chosen inside a folder: in that folder.
        {R"(E:\chats\讲座 第2讲\b.silk;E:\chats\讲座 第2讲\a.silk)", R"(E:\chats\讲座 第2讲)", "讲座 第2讲"},
        // A drive's root has no name and nothing beside it.
        {R"(F:\)", "F:", "F"},
    };
    for (const auto& c : cases) {
        const conversion_plan plan = plan_conversions(c.request, disk, true);
        EXPECT_TRUE(plan.merged) << c.request;
        EXPECT_EQ(plan.merge_into.directory, c.directory) << c.request;
        EXPECT_EQ(plan.merge_into.name, c.name) << c.request;
    }

    const merge_target target{R"(E:\chats)", "讲座 第2讲"};
    // Number 1 gives the plain name, any higher number adds " (n)"; the MP3 and the cue sheet
    // share the name and directory.
    EXPECT_EQ(merge_files_for(target, 1).mp3, R"(E:\chats\讲座 第2讲.mp3)");
    EXPECT_EQ(merge_files_for(target, 1).cue, R"(E:\chats\讲座 第2讲.cue)");
    EXPECT_EQ(merge_files_for(target, 2).mp3, R"(E:\chats\讲座 第2讲 (2).mp3)");
    EXPECT_EQ(merge_files_for(target, 12).cue, R"(E:\chats\讲座 第2讲 (12).cue)");

    // One file is converted as ever, ticked or not.
    const conversion_plan single = plan_conversions(R"(E:\chats\讲座 第2讲\a.silk)", disk, true);
    // With the merge flag set, a single file is still planned as one conversion, not as a merge.
    EXPECT_TRUE(single.single_file);
    EXPECT_FALSE(single.merged);
}

TEST(merge_plan, lists_paths_that_name_nothing_and_unreadable_files_before_the_voices_left_out)
{
    tree_disk disk;
    disk.folder(R"(E:\v)")
        .file(R"(E:\v\a.silk)", silk)
        .written_at(R"(E:\v\a.silk)", 2)
        .file(R"(E:\v\b.silk)", silk)
        .written_at(R"(E:\v\b.silk)", 1)
        .unreadable_file(R"(E:\v\c.silk)", 32);
    const conversion_plan plan = plan_conversions(join_path_list({R"(E:\v)", R"(E:\gone.silk)"}), disk, true);
    // b.silk was written earlier (1) than a.silk (2), so it comes first.
    ASSERT_EQ(sources_of(plan), (std::vector<Text>{R"(E:\v\b.silk)", R"(E:\v\a.silk)"}));
    // The unreadable c.silk and the missing path come before the reported failure of a.silk,
    // though the folder holding c.silk was named before the missing path.
    EXPECT_EQ(sources_of(failures_in_plan_order(plan, {{R"(E:\v\a.silk)", "r", 1}})), (std::vector<Text>{R"(E:\v\c.silk)", R"(E:\gone.silk)", R"(E:\v\a.silk)"}));
}

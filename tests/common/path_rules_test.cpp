/*
 * These tests cover the path helpers. They split and join semicolon lists that may hold quoted
 * pieces, clean typed paths and rebuild a file dialog's zero-separated selection. They also trim
 * backslashes, find folders, add extended-length prefixes, sort names naturally and name partial
 * output files. Joining is checked by splitting its result again, so split_path_list and
 * join_path_list must stay inverse for lists of two or more paths. The partial-file tests lean on
 * directory_of and file_name_of, so a change there shows up here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/path_rules.h"

namespace {
// Repeats are matched ignoring ASCII case only: "e:\a.SILK" is dropped after "E:\A.silk", but Ä
// and ä both stay. A quoted piece keeps its semicolon and loses its quotes. Blanks are trimmed
// only at each piece's ends.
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

// A path is quoted only when it holds a semicolon and shares the list with others.
TEST(join_path_list, quotes_a_path_with_a_semicolon_among_several_and_gives_one_path_as_it_is)
{
    const std::vector<std::vector<Text>> lists = {
        {R"(E:\a b)", R"(E:\c)"},
        {R"(E:\语音;备份.silk)", R"(E:\b.silk)"},
        {R"(E:\x;y)", R"(E:\;)", R"(E:\z)"},
    };
    for (const auto& paths : lists)
        EXPECT_EQ(split_path_list(join_path_list(paths)), paths) << join_path_list(paths);
    // A space alone brings no quotes.
    EXPECT_EQ(join_path_list({R"(E:\a b)", R"(E:\c)"}), R"(E:\a b;E:\c)");
    EXPECT_EQ(join_path_list({R"(E:\语音;备份.silk)", R"(E:\b.silk)"}), R"("E:\语音;备份.silk";E:\b.silk)");
    // A single path stays bare even with a semicolon, so it is left out of the round-trip table
    // above.
    EXPECT_EQ(join_path_list({R"(E:\语音;备份.silk)"}), R"(E:\语音;备份.silk)");
    EXPECT_EQ(join_path_list({}), "");
}

// Blanks, including tab, CR and LF, go first. Then one matching pair of quotes goes, then blanks
// inside that pair.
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

TEST(selection_from_dialog, gives_one_path_or_the_folder_joined_to_each_name)
{
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps the embedded zero bytes; a plain literal would
    // end at the first one. With false, the first piece is the whole path.
    EXPECT_EQ(selection_from_dialog("E:\\voice\\a.silk\0"s, false), R"(E:\voice\a.silk)");
    // With true, the first piece is the folder and each later piece a name joined to it with a
    // backslash.
    EXPECT_EQ(selection_from_dialog("E:\\my voice\0a.silk\0b c.amr\0\0"s, true),
              R"(E:\my voice\a.silk;E:\my voice\b c.amr)");
    // A folder that already ends in a backslash, as a drive root does, gets no second one.
    EXPECT_EQ(selection_from_dialog("E:\\\0a.silk\0b.silk\0\0"s, true), R"(E:\a.silk;E:\b.silk)");
    EXPECT_EQ(selection_from_dialog("E:\\음성 메시지\0😀.silk\0Straße.silk\0\0"s, true),
              R"(E:\음성 메시지\😀.silk;E:\음성 메시지\Straße.silk)");
}

TEST(without_trailing_backslash, drops_only_a_backslash_at_the_end)
{
    // "癨" is 0xB0 0x5C in code page 936, but only the backslash itself is that byte in UTF-8.
    EXPECT_EQ(without_trailing_backslash(R"(E:\癨)"), R"(E:\癨)");
    EXPECT_EQ(without_trailing_backslash(R"(E:\癨\)"), R"(E:\癨)");
    EXPECT_EQ(without_trailing_backslash(R"(E:\voice\)"), R"(E:\voice)");
    // A drive root loses its backslash too, giving "E:".
    EXPECT_EQ(without_trailing_backslash(R"(E:\)"), "E:");
}

TEST(directory_of, cuts_at_the_last_backslash)
{
    // The text before the last backslash is kept; with no backslash the result is empty.
    EXPECT_EQ(directory_of(R"(D:\tools\velmora.exe)"), R"(D:\tools)");
    EXPECT_EQ(directory_of(R"(C:\velmora.exe)"), "C:");
    EXPECT_EQ(directory_of("velmora.exe"), "");
    // On code page 1252 the folder of this path once came out as C:\Users.
    EXPECT_EQ(directory_of(R"(C:\Users\José\msg.silk)"), R"(C:\Users\José)");
    EXPECT_EQ(directory_of(R"(D:\Tiếng ơư\😀\a.exe)"), R"(D:\Tiếng ơư\😀)");
}

TEST(extended_length_path, is_given_to_full_paths_near_the_old_limit_only)
{
    // A prefix is added only past 247 UTF-16 units. 247 stays bare and 248 is prefixed.
    const Text folder_247 = R"(E:\)" + Text(244, 'a');  // 247 characters
    // 244 copies of a three-byte character give 247 characters in 735 bytes; staying bare shows
    // the limit counts UTF-16 units, not bytes.
    const Text chinese_247 = R"(E:\)" + [] { Text t; for (int i = 0; i < 244; ++i) t += "语"; return t; }();
    // The emoji is two UTF-16 units, making 248.
    const Text emoji_248 = R"(E:\)" + Text(243, 'a') + "😀";  // two UTF-16 units
    const Text long_name = Text(300, 'x');
    const struct {
        Text path;
        Text expected;
    } cases[] = {
        {R"(E:\voice\a.silk)", R"(E:\voice\a.silk)"},
        {folder_247, folder_247},
        {chinese_247, chinese_247},
        {folder_247 + "b", R"(\\?\)" + folder_247 + "b"},
        {emoji_248, R"(\\?\)" + emoji_248},
        {"E:/" + long_name + "/a.silk", R"(\\?\E:\)" + long_name + R"(\a.silk)"},
        {R"(\\server\share\)" + long_name, R"(\\?\UNC\server\share\)" + long_name},
        {R"(\\?\E:\)" + long_name, R"(\\?\E:\)" + long_name},
        {long_name, long_name},  // relative: the system's own rules stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(extended_length_path(c.path), c.expected) << c.path;
}

// Case ties are broken so "MSG2" comes before "msg2", and a leading zero sorts "msg010" before
// "msg10". Numbers past 64 bits still order by value, and a space sorts before "." before digits.
TEST(natural_order_less, compares_runs_of_digits_as_numbers_and_letters_without_case)
{
    // In the order expected; every name comes before each one after it.
    const std::vector<Text> names = {
        "msg 2 (1).silk",
        "msg.silk",
        "msg1.silk",
        "MSG2.silk",
        "msg2.silk",
        "msg9.silk",
        "msg010.silk",
        "msg10.silk",
        "msg10a.silk",
        "msg18446744073709551616.silk",  // beyond 64 bits
        "msg99999999999999999999.silk",
        "v1.2.9",
        "v1.2.10",
        "第2条.silk",
        "第10条.silk",
    };
    // For every pair this checks irreflexivity, asymmetry and the listed order, so all 15 names
    // form one strict order.
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(natural_order_less(names[i], names[i])) << names[i];
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_TRUE(natural_order_less(names[i], names[j])) << names[i] << " before " << names[j];
            EXPECT_FALSE(natural_order_less(names[j], names[i])) << names[j] << " after " << names[i];
        }
    }
}

TEST(partial_file_name, is_made_and_recognised_in_any_case_but_nothing_else_is)
{
    EXPECT_EQ(partial_file_name(500, 3), "~velmora-500-3.part");
    // The largest unsigned and signed 32-bit values still make a recognisable name.
    EXPECT_TRUE(is_partial_file_name(partial_file_name(4294967295ul, 2147483647l)));
    // Recognition ignores case and accepts hex digits, one number or none.
    for (const char* name : {"~Velmora-9.PART", "~velmora-.part", "~VELMORA-1f4-3.Part"})
        EXPECT_TRUE(is_partial_file_name(name)) << name;
    for (const char* name : {"velmora-1-2.part", "~velmora-1-2.part.mp3", "~velmora.part", "a~velmora-1-2.part", ""})
        EXPECT_FALSE(is_partial_file_name(name)) << name;
    EXPECT_EQ(partial_file_pattern(), "~velmora-*.part");
}

// The partial file lands in the mp3's folder with a fixed-length name: 16 characters after the
// dash, as in the sample.
TEST(partial_file_path_for, gives_every_program_one_name_for_an_mp3_and_other_mp3s_other_names)
{
    const Text partial = partial_file_path_for(R"(E:\语音\msg 1.mp3)");
    EXPECT_EQ(directory_of(partial), R"(E:\语音)");
    EXPECT_TRUE(is_partial_file_name(file_name_of(partial))) << partial;
    EXPECT_EQ(file_name_of(partial).size(), Text("~velmora-0123456789abcdef.part").size()) << partial;
    // Paths that differ only in case give the same name.
    EXPECT_EQ(partial_file_path_for(R"(E:\语音\MSG 1.MP3)"), partial) << "Windows takes both for one file";
    const Text long_name = Text(240, 'v') + ".amr.mp3";
    // Even a 248-character name yields the same fixed length.
    EXPECT_EQ(file_name_of(partial_file_path_for(R"(E:\)" + long_name)).size(), file_name_of(partial).size());
    std::set<Text> names;
    for (const char* other : {"msg 1.mp3", "msg 2.mp3", "msg 1.amr.mp3", "msg 1.mp3.mp3", "msg1.mp3", "msg 1.mp"})
        names.insert(file_name_of(partial_file_path_for(Text(R"(E:\v\)") + other)));
    // Six different paths must give six different names.
    EXPECT_EQ(names.size(), 6u);
}
}  // namespace

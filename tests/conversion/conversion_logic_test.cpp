/*
 * Tests the texts and arithmetic around the external decoder and encoder: their command lines, the
 * message box texts, parsing their console output into a progress figure and a first error line,
 * progress over a batch or a merge, and the cue sheet written for a merged MP3. The progress types
 * keep state between calls and are fed events in the order a run reports them, so their tables
 * list each step with the display expected after it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "conversion/conversion_messages.h"
#include "conversion/cue_sheet.h"
#include "conversion/tool_commands.h"
#include "conversion/tool_output.h"
#include "conversion/progress_display.h"

namespace {
TEST(command_lines, quote_every_path_and_give_the_encoder_the_real_format)
{
    EXPECT_EQ(decoder_command_line(R"(C:\Program Files\Velmora\z3oro.exe)", R"(E:\my voice\msg.silk)",
                                   R"(C:\Temp\vel1.tmp)"),
              R"("C:\Program Files\Velmora\z3oro.exe" "E:\my voice\msg.silk" "C:\Temp\vel1.tmp")");
    EXPECT_EQ(encoder_command_line(R"(D:\tools\v3vid.exe)", R"(C:\Temp\vel1.tmp)", R"(E:\my voice\msg.mp3)"),
              R"("D:\tools\v3vid.exe" -r -s 24000 -m m "C:\Temp\vel1.tmp" "E:\my voice\msg.mp3")");

    const Text long_mp3 = R"(E:\)" + Text(300, 'v') + R"(\msg.mp3)";
    EXPECT_EQ(encoder_command_line(R"(D:\v3vid.exe)", R"(C:\Temp\a.part)", long_mp3),
              R"("D:\v3vid.exe" -r -s 24000 -m m "C:\Temp\a.part" "\\?\)" + long_mp3 + "\"");
}

// The title carries nine trailing blanks. Each message is its body, then blanks (five for the
// first three messages, four for the rest), then a note in corner brackets that closes the text.
TEST(messages, end_in_blanks_and_the_contact_note_under_one_title)
{
    EXPECT_EQ(message_title(), Text("系统提示") + "         ");
    const Text note_start = "【";
    for (const auto& [text, body, blanks] :
         {std::tuple{empty_path_message(), Text("请添加silk语音文件"), 5},
          std::tuple{not_silk_message(), Text("请检查是否有微信silk语音文件"), 5},
          std::tuple{missing_file_message(R"(E:\v\a.silk)"), Text(R"(找不到文件：E:\v\a.silk)"), 5},
          std::tuple{completed_message(), Text("转换完成"), 4},
          std::tuple{failed_message("Error: x"), Text("转换失败：Error: x"), 4},
          std::tuple{converting_elsewhere_message(R"(E:\v\a.silk)"),
                     Text(R"(其他 Velmora 正在转换这个文件：E:\v\a.silk)"), 4}}) {
        EXPECT_EQ(text.substr(0, body.size()), body);
        EXPECT_EQ(text.substr(body.size(), blanks + note_start.size()), Text(blanks, ' ') + note_start) << text;
        EXPECT_TRUE(text.ends_with("】")) << text;
    }
}

// Listed system codes map to a cause followed by the path; any other code is shown by number, and
// zero gives the reason with no cause. The temporary-folder form appends the folder where the
// problem lay.
TEST(messages, write_failures_are_told_by_their_cause_with_the_path)
{
    const Text path = R"(E:\语音\a.mp3)";
    const struct {
        unsigned long system_error;
        Text reason;
    } cases[] = {
        {112, "磁盘空间不足：" + path},  // ERROR_DISK_FULL
        {39, "磁盘空间不足：" + path},  // ERROR_HANDLE_DISK_FULL
        {5, "没有写入权限（文件夹只读或受保护）：" + path},  // ERROR_ACCESS_DENIED
        {19, "没有写入权限（文件夹只读或受保护）：" + path},  // ERROR_WRITE_PROTECT
        {32, "文件正被其他程序使用：" + path},  // ERROR_SHARING_VIOLATION
        {33, "文件正被其他程序使用：" + path},  // ERROR_LOCK_VIOLATION
        {1117, "无法写入文件（系统错误 1117）：" + path},
        {0, "无法写入文件：" + path},  // the system names no cause
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_failure_reason(c.system_error, path), c.reason) << c.system_error;

    EXPECT_EQ(temporary_folder_failure_reason(112, path, R"(C:\Users\u\AppData\Local\Temp)"),
              "磁盘空间不足：" + path + R"(（问题出在临时文件夹 C:\Users\u\AppData\Local\Temp）)");
}

// Reading follows the same pattern with its own wording; voice_changed_reason takes no error code.
TEST(messages, read_failures_are_told_by_their_cause_with_the_path)
{
    const Text path = R"(E:\语音\a.silk)";
    const struct {
        unsigned long system_error;
        Text reason;
    } cases[] = {
        {32, "文件正被其他程序使用：" + path},  // ERROR_SHARING_VIOLATION
        {33, "文件正被其他程序使用：" + path},  // ERROR_LOCK_VIOLATION
        {5, "没有读取权限：" + path},  // ERROR_ACCESS_DENIED
        {1117, "无法读取文件（系统错误 1117）：" + path},  // ERROR_IO_DEVICE
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_failure_reason(c.system_error, path), c.reason) << c.system_error;
    EXPECT_EQ(voice_changed_reason(path), "语音文件在转换时被修改：" + path);
}

// Each part is found as a substring, which pins wording and line breaks but not their order; the
// packaging version passed in appears both in the text and in the source link.
TEST(messages, the_about_box_names_the_version_the_licences_and_where_lames_source_is)
{
    const Text text = about_message(VELMORA_VERSION, "3.100-6");
    EXPECT_TRUE(text.starts_with("Velmora " VELMORA_VERSION "\r\n")) << text;
    for (const char* part : {"SILK 语音文件和 AMR 语音文件", "MIT 许可证", "LAME 3.100，\r\n以 GNU LGPL 发布",
                             "opencore-amr，\r\n以 Apache-2.0 许可证发布", "发布包的 LICENSES 文件夹",
                             "第一次转换后，LAME 的许可证也在\r\nv3vid.exe 旁边的 LAME-LICENSE.txt", "lame 3.100-6",
                             "https://sources.debian.org/src/lame/3.100-6/\r\n    【"})
        EXPECT_NE(text.find(part), Text::npos) << part;
    EXPECT_TRUE(text.ends_with("】"));
}

// The same summary built from skipped_counts and a separate converted count, with the box style
// chosen by whether anything failed.
TEST(messages, the_batch_summary_gives_the_counts_the_first_failures_and_the_list_file)
{
    const skipped_counts skipped{.not_a_voice = 2, .mp3_exists = 3};
    EXPECT_EQ(batch_summary_text(skipped, 9, {}, R"(E:\v\list.txt)"),
              "批量转换结束\r\n已转换：9 个\r\n已跳过：5 个（不是silk语音 2 个，MP3已存在 3 个）\r\n失败：0 个");

    std::vector<conversion_failure> failures;
    for (int i = 1; i <= 7; ++i)
        failures.push_back({"E:\\v\\" + std::to_string(i), "reason"});
    const Text text = batch_summary_text(skipped, 9, failures, R"(E:\v\list.txt)");
    EXPECT_NE(text.find("失败：7 个\r\nE:\\v\\1：reason\r\n"), Text::npos);
    EXPECT_NE(text.find("E:\\v\\5：reason\r\n……\r\n"), Text::npos);
    EXPECT_EQ(text.find(R"(E:\v\6)"), Text::npos);
    EXPECT_TRUE(text.ends_with(R"(E:\v\list.txt)"));
    EXPECT_TRUE(batch_summary_text(skipped, 9, failures, "").ends_with("……")) << "a list written nowhere is not named";

    EXPECT_EQ(failure_list_text({failures[0], failures[6]}), "\xEF\xBB\xBF" "E:\\v\\1\treason\r\nE:\\v\\7\treason\r\n");
    EXPECT_EQ(batch_summary_style({}), information_box_style);
    EXPECT_EQ(batch_summary_style({failures[0]}), warning_box_style);
    EXPECT_EQ(batch_caption(3, 120), "Velmora — 3/120");
    EXPECT_EQ(batch_caption(0, 120), "Velmora — 0/120");

    // Files another running Velmora converts are counted only when there were any.
    const skipped_counts taken{.not_a_voice = 2, .mp3_exists = 3, .converting_elsewhere = 4};
    EXPECT_EQ(batch_summary_text(taken, 9, {}, ""), "批量转换结束\r\n已转换：9 个\r\n已跳过：9 个（不是silk语音 2 个，"
                                                    "MP3已存在 3 个，其他 Velmora 正在转换 4 个）\r\n失败：0 个");
}

TEST(batch_progress, shows_the_whole_batch_only_going_forward_whichever_file_reports)
{
    // Four files, two of them side by side at a time, as the run reports them.
    enum class event { progressed, finished };
    // The bar is the mean of per-file percents, each clamped to 0..100 and never lowered, and a
    // finished file counts as 100. File 1 at 40 gives 40 / 4 = 10; file 2 at 100 gives 140 / 4 =
    // 35; file 4 at 99 gives 399 / 4, shown as 99.
    const struct {
        event what;
        int position;
        std::int32_t percent;
        std::int32_t bar;  // afterwards
        const char* label;
        int finished;
    } steps[] = {
        {event::progressed, 1, 0, 0, "0 %", 0},
        {event::progressed, 1, 40, 10, "10 %", 0},
        {event::progressed, 2, 100, 35, "35 %", 0},
        {event::progressed, 2, 0, 35, "35 %", 0},  // a later run's first figure, or a remark
        {event::finished, 2, 0, 35, "35 %", 1},
        {event::finished, 1, 0, 50, "50 %", 2},  // failed at 40 %: done all the same
        {event::progressed, 3, 250, 75, "75 %", 2},
        {event::progressed, 3, -5, 75, "75 %", 2},
        {event::progressed, 4, 99, 99, "99 %", 2},
        {event::finished, 3, 0, 99, "99 %", 3},
        {event::finished, 4, 0, 100, "100 %", 4},
    };
    batch_progress progress(4);
    EXPECT_EQ(progress.display().position, 0);
    EXPECT_EQ(progress.display().caption, "0 %");
    EXPECT_EQ(progress.file_count(), 4);
    for (const auto& step : steps) {
        if (step.what == event::progressed)
            progress.file_progressed(step.position, step.percent);
        else
            progress.file_finished(step.position);
        const Text shown = testing::PrintToString(step.position) + " " + testing::PrintToString(step.percent);
        EXPECT_EQ(progress.display().position, step.bar) << shown;
        EXPECT_EQ(progress.display().caption, step.label) << shown;
        EXPECT_EQ(progress.finished_count(), step.finished) << shown;
    }

    // An empty batch shows 0.
    batch_progress nothing(0);
    EXPECT_EQ(nothing.display().position, 0);
}

// Output arrives in pieces, and a line counts only when it begins with Error: at a line start, so
// a read ending in Err is held until the rest arrives. A last line without a line end still
// counts, and later error lines never replace the first.
TEST(error_line_finder, keeps_the_first_error_line_even_when_split_between_reads)
{
    error_line_finder finder;
    finder.add_output("Silk Decoder (Fixed Point)\r\nErr");
    EXPECT_EQ(finder.first_error_line(), "");
    finder.add_output("or: could not open file a.silk\r\nError: second\r\n");
    EXPECT_EQ(finder.first_error_line(), "Error: could not open file a.silk");

    error_line_finder unfinished;
    unfinished.add_output("x\nError: no line end");
    EXPECT_EQ(unfinished.first_error_line(), "Error: no line end");

    error_line_finder mid_line;
    mid_line.add_output("Packets decoded: 3 Error: not at a line start\n");
    EXPECT_EQ(mid_line.first_error_line(), "");
}

// Arguments are the text, the start and end markers, where to begin searching, and whether to
// ignore case. The marker #引号 matches a double quote. A missing marker, an end before the start,
// or nothing between them gives empty text.
TEST(text_between, finds_the_text_strictly_between_the_markers)
{
    EXPECT_EQ(text_between("( 50%)|", "(", "%)", 0, false), " 50");
    EXPECT_EQ(text_between("(50%)", "(", "%)", 0, false), "50");
    EXPECT_EQ(text_between("no marker", "(", "%)", 0, false), "");
    EXPECT_EQ(text_between("(50 and no end", "(", "%)", 0, false), "");
    EXPECT_EQ(text_between("%) before (", "(", "%)", 0, false), "");
    EXPECT_EQ(text_between("(%)", "(", "%)", 0, false), "");
    EXPECT_EQ(text_between("a(1%) b(2%)", "(", "%)", 4, false), "2");
    EXPECT_EQ(text_between(R"(say "hi" now)", "#引号", "#引号", 0, false), "hi");
    EXPECT_EQ(text_between("xSTARTyENDz", "start", "end", 1, true), "y");
    EXPECT_EQ(text_between("xSTARTyENDz", "start", "end", 1, false), "");
}

// Matches begin only on character boundaries, so a marker that would start at a continuation byte
// is not found, while a stray lead byte before the marker is stepped over.
TEST(text_between, steps_over_utf8_characters)
{
    EXPECT_EQ(text_between("语( 7%)|", "(", "%)", 0, false), " 7");
    EXPECT_EQ(text_between("语(1%) 语(2%)", "(", "%)", 5, false), "2");
    EXPECT_EQ(text_between("😀(3%)", "(", "%)", 0, false), "3");
    EXPECT_EQ(text_between("开始语音结束", "开始", "结束", 0, false), "语音");
    EXPECT_EQ(text_between("语音(4%)", "\xAD(", "%)", 0, false), "") << "a marker starting inside a character";
    EXPECT_EQ(text_between("\xE8(5%)", "(", "%)", 0, false), "5") << "a lead byte broken off";
}

// changes false means the chunk leaves the display as it was; position and caption then go
// unchecked.
struct chunk_case {
    const char* name;
    Text chunk;
    bool changes;
    std::int32_t position;
    Text caption;
};

class chunk_display : public testing::TestWithParam<chunk_case> {};

TEST_P(chunk_display, shows_the_last_percentage_figure_of_the_chunk)
{
    const auto& c = GetParam();
    const auto display = display_for_chunk(c.chunk);
    ASSERT_EQ(display.has_value(), c.changes);
    if (display) {
        EXPECT_EQ(display->position, c.position);
        EXPECT_EQ(display->caption, c.caption);
    }
}

// The last complete figure wins, and its leading blanks stay in the caption, so ( 7%) shows ' 7
// %'. One too large for 32 bits pins the bar at 2147483647 but keeps its digits in the caption.
// Anything else between the brackets, from a decimal to a line feed, gives 0 with ' %'. A zero
// byte ends the text, so (9 before it and %) after it give no display at all.
INSTANTIATE_TEST_SUITE_P(
    lame_and_edge_output, chunk_display,
    testing::Values(
        chunk_case{"two_digits", "  1234/5678  (42%)|  0:01/  0:02|", true, 42, "42 %"},
        chunk_case{"one_digit_padded", "   100/5678   ( 7%)|  0:00/  0:02|", true, 7, " 7 %"},
        chunk_case{"three_digits", "  5678/5678   (100%)|  0:02/  0:02|", true, 100, "100 %"},
        chunk_case{"table_header", "    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n"
                                   "     0/5678   ( 0%)|", true, 0, " 0 %"},
        chunk_case{"version_line", "LAME 3.100 64bits (http://lame.sf.net)\n", true, 0, " %"},
        chunk_case{"version_then_figure", "LAME 3.100 64bits (http://lame.sf.net)\n( 3%)|", true, 3, " 3 %"},
        chunk_case{"mode_line_then_figure", "MPEG-2 Layer III (12x)  32 kbps qval=3\n     0/127    ( 0%)|", true, 0,
                   " 0 %"},
        chunk_case{"mode_line_then_half_a_figure", "MPEG-2 Layer III (12x)  32 kbps qval=3\n     0/127    ( 0",
                   true, 0, " %"},
        chunk_case{"figure_then_remark", "(11%)| (12x)", true, 11, "11 %"},
        chunk_case{"two_figures", "(11%)|(12%)|", true, 12, "12 %"},
        chunk_case{"open_inside_a_remark", "(5 (7%)", true, 7, "7 %"},
        chunk_case{"decoder_timing", "Decoding Finished \n\nTime for decoding: 0.1 (2.1% of realtime)\n", true, 0,
                   " %"},
        chunk_case{"decimal", "(12.7%)", true, 0, " %"},
        chunk_case{"letters", "(abc%)", true, 0, " %"},
        chunk_case{"negative", "(-5%)", true, 0, " %"},
        chunk_case{"blank_inside", "(4 2%)", true, 0, " %"},
        chunk_case{"blank_after", "(42 %)", true, 0, " %"},
        chunk_case{"empty_figure", "(%)", true, 0, " %"},
        chunk_case{"only_blanks", "(  %)", true, 0, " %"},
        chunk_case{"line_feed_inside", "(4\n2%)", true, 0, " %"},
        chunk_case{"beyond_32_bits", "(99999999999%)", true, 2147483647, "99999999999 %"},
        chunk_case{"zero_byte_ends_text", Text("(9%) ", 5) + Text(1, '\0') + "(5%)", true, 9, "9 %"},
        chunk_case{"zero_byte_before_close", Text("(9", 2) + Text(1, '\0') + "%)", false, 0, ""},
        chunk_case{"tail_and_head_of_two_figures", "%)|  0:01/  0:02|\r   200/5678   (", true, 0, " %"},
        chunk_case{"open_only", "  1234/5678  (4", false, 0, ""},
        chunk_case{"close_only", "2%)|  0:01/  0:02|", false, 0, ""},
        chunk_case{"utf8_paths_before_the_figure",
                   "Encoding E:\\语音\\消息 😀.pcm\n   to E:\\语音\\消息 😀.mp3\n    12/100   (12%)|", true, 12, "12 %"},
        chunk_case{"utf8_name_right_before_the_figure", "语(12%)|", true, 12, "12 %"},
        chunk_case{"decoder_counter", "\rPackets decoded:              150", false, 0, ""},
        chunk_case{"empty", "", false, 0, ""}),
    [](const testing::TestParamInfo<chunk_case>& info) { return info.param.name; });

// Only the last read's result is checked. A tail that could begin a figure is carried into the
// next read, so (4 then 2%) gives 42, while (1 joined with 2x) fails as a figure and gives 0. A
// bracketed URL cut in two is not joined, so its second half shows nothing, and a zero byte inside
// the tail stops the join.
TEST(progress_reader, joins_a_figure_that_two_reads_cut_apart_and_nothing_else)
{
    struct reads_case {
        std::vector<Text> chunks;
        std::optional<std::int32_t> position;  // of the last read's display
        Text caption;
    };
    for (const auto& [chunks, position, caption] : std::vector<reads_case>{
             {{"  1234/5678  (4", "2%)|  0:01/  0:02|"}, 42, "42 %"},
             {{"   100/5678   ( 7", "%)|"}, 7, " 7 %"},
             {{"(", "1", "0", "0", "%", ")|"}, 100, "100 %"},
             {{"(5%)|  (1", "2x)"}, 0, " %"},
             {{"LAME 3.100 64bits (http://lame.sf.", "net)"}, std::nullopt, ""},
             {{Text("(4\0", 3), "2%)|"}, std::nullopt, ""},
             {{"(42%)|", "(4"}, std::nullopt, ""},
         }) {
        progress_reader reader;
        std::optional<progress_display> last;
        for (const Text& chunk : chunks)
            last = reader.display_for(chunk);
        ASSERT_EQ(last.has_value(), position.has_value()) << chunks.front();
        if (last) {
            EXPECT_EQ(last->position, *position) << chunks.front();
            EXPECT_EQ(last->caption, caption) << chunks.front();
        }
    }
}
}  // namespace

// The pause lies between half a second and half a second plus one cue frame of rate / 75 samples
// (320 at 24000) and puts the next message on a whole frame. For end 576 the only such pause is
// 12224, so the next start is 12800, which is 40 frames.
TEST(cue_sheet, pauses_half_a_second_and_starts_every_message_on_a_whole_frame)
{
    constexpr int rate = 24000;
    for (const std::int64_t end : {0LL, 576LL, 24000LL * 61 + 577, 24000LL * 3600 * 10 + 13}) {
        const std::int64_t pause = pause_after(end, rate);
        EXPECT_GE(pause, rate / 2) << end;
        EXPECT_LT(pause, rate / 2 + rate / 75) << end;
        EXPECT_EQ((end + pause) % (rate / 75), 0) << end;
    }
    EXPECT_EQ(cue_time_text(0, rate), "00:00:00");
    // 75 * 61 + 74 frames are 61 seconds and 74 frames, so one minute, one second, frame 74;
    // minutes are not wrapped into hours, so ten hours show as 600.
    EXPECT_EQ(cue_time_text(320 * (75 * 61 + 74), rate), "01:01:74");
    EXPECT_EQ(cue_time_text(24000LL * 3600 * 10, rate), "600:00:00") << "a ten-hour merge";
}

TEST(cue_sheet, names_the_mp3_and_gives_each_message_a_track_with_its_name_time_and_start)
{
    // 320 * 1541 samples are 1541 frames, 20 seconds and 41 frames, hence INDEX 00:20:41. An empty
    // date drops the REM DATE line, and the sheet opens with the byte-order mark and uses CRLF
    // lines.
    const Text sheet = cue_sheet_text("讲座 (2).mp3", "讲座",
                                      {{"c41d.silk", "2026-03-05 09:00:00", 0}, {"语音 2.amr", "", 320 * 1541}}, 24000);
    EXPECT_EQ(sheet, "\xEF\xBB\xBF"
                     "TITLE \"讲座\"\r\n"
                     "FILE \"讲座 (2).mp3\" MP3\r\n"
                     "  TRACK 01 AUDIO\r\n"
                     "    TITLE \"c41d.silk\"\r\n"
                     "    REM DATE \"2026-03-05 09:00:00\"\r\n"
                     "    INDEX 01 00:00:00\r\n"
                     "  TRACK 02 AUDIO\r\n"
                     "    TITLE \"语音 2.amr\"\r\n"
                     "    INDEX 01 00:20:41\r\n");
}

TEST(merge_progress, counts_each_voice_decoded_and_encoded_only_going_forward)
{
    enum class event { decoded, left_out, encoded };
    // With four voices the table works out as 5 % per voice decoded and 20 % per voice encoded,
    // and a left-out voice counts both at once. One decode gives 5; a left-out voice adds 25 for
    // 30; part 0 of one voice at 50 % adds 10 for 40; part 1 of two voices at 100 % adds 40 for
    // 90; part 0 at 400 is clamped to 100 and adds the last 10.
    const struct {
        event what;
        int part, voices, percent;
        const char* label;  // afterwards
        int finished;
    } steps[] = {
        {event::decoded, 0, 0, 0, "5 %", 1},
        {event::left_out, 0, 0, 0, "30 %", 2},  // a failed voice has nothing left to do
        {event::encoded, 0, 1, 50, "40 %", 2},
        {event::encoded, 0, 1, 20, "40 %", 2},  // a remark or a late figure takes nothing back
        {event::decoded, 0, 0, 0, "45 %", 3},
        {event::decoded, 0, 0, 0, "50 %", 4},
        {event::decoded, 0, 0, 0, "50 %", 4},  // never past the count
        {event::encoded, 1, 2, 100, "90 %", 4},
        {event::encoded, 0, 1, 400, "100 %", 4},
    };
    merge_progress progress(4);
    EXPECT_EQ(progress.display().caption, "0 %");
    for (const auto& step : steps) {
        if (step.what == event::decoded)
            progress.voice_decoded();
        else if (step.what == event::left_out)
            progress.voice_left_out();
        else
            progress.part_encoded(step.part, step.voices, step.percent);
        EXPECT_EQ(progress.display().caption, step.label) << static_cast<int>(step.what) << " " << step.percent;
        EXPECT_EQ(progress.finished_count(), step.finished);
    }
    EXPECT_EQ(progress.display().position, 100);
    // Zero voices show a full bar.
    EXPECT_EQ(merge_progress(0).display().position, 100) << "nothing to do";
}

TEST(messages, the_merge_summary_names_the_mp3_and_its_cue_sheet_or_why_there_is_none)
{
    const std::vector<conversion_failure> left_out{{R"(E:\v\b.silk)", "语音文件是空的或已损坏"}};
    // The result gives the MP3 path, the cue path, the merged count and a reason. Without an MP3
    // the two path lines give way to the reason, and the list file is named only when its path is
    // given.
    EXPECT_EQ(merge_summary_text({R"(E:\v.mp3)", R"(E:\v.cue)", 59, ""}, 2, left_out, R"(E:\v\list.txt)"),
              "合并结束\r\n已合并：59 条语音\r\nMP3：E:\\v.mp3\r\n分轨表：E:\\v.cue\r\n已跳过：2 个（不是silk语音）\r\n"
              "未合并（失败）：1 个\r\nE:\\v\\b.silk：语音文件是空的或已损坏\r\n全部失败的文件见 E:\\v\\list.txt");
    EXPECT_EQ(merge_summary_text({"", "", 0, "磁盘空间不足：E:\\v.mp3"}, 0, {}, ""),
              "合并结束\r\n没有生成合并的 MP3：磁盘空间不足：E:\\v.mp3\r\n已跳过：0 个（不是silk语音）\r\n未合并（失败）：0 个");
    EXPECT_EQ(merge_summary_style({"x.mp3", "x.cue", 3, ""}, {}), information_box_style);
    EXPECT_EQ(merge_summary_style({"x.mp3", "x.cue", 3, ""}, left_out), warning_box_style);
    // The style is a warning when any voice was left out, and also when no MP3 was made and a
    // reason is given.
    EXPECT_EQ(merge_summary_style({"", "", 0, no_voice_to_merge_reason()}, {}), warning_box_style);
    EXPECT_EQ(merge_caption(3, 60), "Velmora — 合并 3/60");
}

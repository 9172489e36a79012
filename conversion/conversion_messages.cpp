/*
 * Builds every text that conversion shows the user: message-box bodies ending in a run of blanks
 * and a shared contact note, the reasons a conversion failed, the batch and merge captions and
 * summaries, and the UTF-8 failure list file. Most functions only join fixed text with paths and
 * numbers. write_failure_reason and read_failure_reason turn a system error code into a reason,
 * and temporary_folder_failure_reason builds on the former. Both summaries share failures_text,
 * which spells out at most five failures and points to the list file, and the style functions
 * choose the icon that goes with each summary.
 */
#include "conversion/conversion_messages.h"

#include <algorithm>
#include <string>

#include "conversion/tool_commands.h"

namespace {
constexpr char contact_note[] = "【如有问题，请联系 Velmora 开发组】";
// How many failures a summary spells out; the rest are left to the failure list.
constexpr std::size_t failures_shown = 5;

// The system's codes (winerror.h), kept here so that the texts are tested natively.
constexpr unsigned long access_denied = 5;
constexpr unsigned long write_protect = 19;
constexpr unsigned long sharing_violation = 32;
constexpr unsigned long lock_violation = 33;
constexpr unsigned long handle_disk_full = 39;
constexpr unsigned long disk_full = 112;

// Shared by the write and read reasons, so a file locked by another program reads the same either
// way.
Text held_by_another_program(const Text& path)
{
    return "文件正被其他程序使用：" + path;
}

Text figure(std::size_t n)
{
    return std::to_string(n);
}

// The count of failures, the first few with their reasons, and where the list of all is.
Text failures_text(const Text& heading, const std::vector<conversion_failure>& failures, const Text& failure_list_path)
{
    // The heading runs straight into the count, followed by the unit word.
    Text text = heading + figure(failures.size()) + " 个";
    // With 7 failures, 5 lines follow and then an ellipsis line stands for the other 2; with 5 or
    // fewer no ellipsis appears.
    const auto shown = std::min(failures.size(), failures_shown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\r\n" + failures[i].source + "：" + failures[i].reason;
    if (failures.size() > shown)
        text += "\r\n……";
    // No pointer to the list when nothing failed or the list has no path.
    if (!failures.empty() && !failure_list_path.empty())
        text += "\r\n全部失败的文件见 " + failure_list_path;
    return text;
}
}  // namespace

Text with_contact_note(const Text& body, int blank_count)
{
    // blank_count spaces go between the body and the note; the callers here pass 5 or 4.
    return body + Text(blank_count, ' ') + contact_note;
}

Text message_title()
{
    // The title is padded with nine trailing blanks.
    return Text("系统提示") + Text(9, ' ');
}

Text empty_path_message()
{
    return with_contact_note("请添加silk语音文件", 5);
}

Text not_silk_message()
{
    return with_contact_note("请检查是否有微信silk语音文件", 5);
}

Text missing_file_reason()
{
    return "找不到文件";
}

Text missing_file_message(const Text& path)
{
    return with_contact_note(missing_file_reason() + "：" + path, 5);
}

Text completed_message()
{
    return with_contact_note("转换完成", 4);
}

Text failed_message(const Text& reason)
{
    return with_contact_note("转换失败：" + reason, 4);
}

Text about_message(const Text& version, const Text& lame_source_version)
{
    // Keeps the text before the last hyphen: 3.100-6 gives 3.100. Without a hyphen, rfind gives
    // npos and the whole text is kept.
    const Text lame_version = lame_source_version.substr(0, lame_source_version.rfind('-'));
    return with_contact_note("Velmora " + version + "\r\n"
                                 "把微信的 SILK 语音文件和 AMR 语音文件转换成 MP3。\r\n\r\n"
                                 "Velmora 以 MIT 许可证发布。\r\n"
                                 "MP3 编码器 v3vid.exe 是 LAME " + lame_version + "，\r\n"
                                 "以 GNU LGPL 发布。\r\n"
                                 "AMR 解码器是 opencore-amr，\r\n"
                                 "以 Apache-2.0 许可证发布。\r\n"
                                 "许可证全文在发布包的 LICENSES 文件夹里；\r\n"
                                 "第一次转换后，LAME 的许可证也在\r\n"
                                 "v3vid.exe 旁边的 " + encoder_licence_name + "。\r\n"
                                 "LAME 的源码是 Debian 的源码包 lame " + lame_source_version + "：\r\n"
                                 "https://sources.debian.org/src/lame/" + lame_source_version + "/\r\n",
                             4);
}

Text tool_not_started_reason(const Text& tool_name)
{
    return tool_name + " 无法启动";
}

Text tool_exit_status_reason(const Text& tool_name, unsigned long exit_status)
{
    // The exit status is written in decimal.
    return tool_name + " 出错，退出状态 " + std::to_string(exit_status);
}

Text no_audio_reason()
{
    return "语音文件中没有可解码的声音";
}

Text unreadable_voice_reason()
{
    return "语音文件是空的或已损坏";
}

Text write_failure_reason(unsigned long system_error, const Text& path)
{
    switch (system_error) {
    // Code 0 gives the plain reason with no cause named.
    case 0:
        return "无法写入文件：" + path;
    case disk_full:
    case handle_disk_full:
        return "磁盘空间不足：" + path;
    case access_denied:
    case write_protect:
        return "没有写入权限（文件夹只读或受保护）：" + path;
    case sharing_violation:
    case lock_violation:
        return held_by_another_program(path);
    // Any code not listed keeps its number in the text, so an unlisted cause can still be looked
    // up.
    default:
        return "无法写入文件（系统错误 " + std::to_string(system_error) + "）：" + path;
    }
}

Text temporary_folder_failure_reason(unsigned long system_error, const Text& mp3, const Text& temporary_folder)
{
    // Names the MP3, which is the file the user knows, and appends the temporary folder as the
    // place where the fault lies.
    return write_failure_reason(system_error, mp3) + "（问题出在临时文件夹 " + temporary_folder + "）";
}

Text read_failure_reason(unsigned long system_error, const Text& path)
{
    // Reading has no disk-full or write-protect case: only denied access and the two lock codes
    // get their own words.
    switch (system_error) {
    case access_denied:
        return "没有读取权限：" + path;
    case sharing_violation:
    case lock_violation:
        return held_by_another_program(path);
    default:
        return "无法读取文件（系统错误 " + std::to_string(system_error) + "）：" + path;
    }
}

Text voice_changed_reason(const Text& path)
{
    return "语音文件在转换时被修改：" + path;
}

Text converting_elsewhere_message(const Text& path)
{
    return with_contact_note("其他 Velmora 正在转换这个文件：" + path, 4);
}

Text no_mp3_reason()
{
    return "没有生成 MP3 文件";
}

Text tools_not_written_reason()
{
    return "无法写入转换工具";
}


Text batch_caption(int finished, int total)
{
    // The numbers are shown as given; the batch runner passes the 1-based position of the file the
    // display follows.
    return "Velmora — " + std::to_string(finished) + "/" + std::to_string(total);
}

Text batch_summary_text(const skipped_counts& skipped, int converted, const std::vector<conversion_failure>& failures,
                        const Text& failure_list_path)
{
    // Another running Velmora is rare: its count shows only when it happened.
    const Text elsewhere = skipped.converting_elsewhere == 0
        ? Text()
        : "，其他 Velmora 正在转换 " + figure(skipped.converting_elsewhere) + " 个";
    // The skipped total is the sum of the three counts: 2 non-voices, 3 existing MP3s and none
    // elsewhere give 5, and the elsewhere part is left out of the brackets.
    return "批量转换结束\r\n已转换：" + figure(converted) + " 个\r\n已跳过："
        + figure(skipped.not_a_voice + skipped.mp3_exists + skipped.converting_elsewhere) + " 个（不是silk语音 "
        + figure(skipped.not_a_voice) + " 个，MP3已存在 " + figure(skipped.mp3_exists) + " 个" + elsewhere
        + "）\r\n" + failures_text("失败：", failures, failure_list_path);
}

Text merge_caption(int finished, int total)
{
    return "Velmora — 合并 " + figure(finished) + "/" + figure(total);
}

Text no_voice_to_merge_reason()
{
    return "没有可合并的语音";
}

Text merge_summary_text(const merge_result& result, int not_a_voice, const std::vector<conversion_failure>& failures,
                        const Text& failure_list_path)
{
    Text text = "合并结束\r\n";
    // An empty mp3 path means no merged file was made, so the merge's reason replaces the count
    // and the MP3 and CUE paths.
    if (result.mp3.empty())
        text += "没有生成合并的 MP3：" + result.failure_reason;
    else
        text += "已合并：" + figure(result.merged) + " 条语音\r\nMP3：" + result.mp3 + "\r\n分轨表：" + result.cue;
    // Only non-voices count as skipped here, and the failures are headed as left out of the merge.
    return text + "\r\n已跳过：" + figure(not_a_voice) + " 个（不是silk语音）\r\n"
        + failures_text("未合并（失败）：", failures, failure_list_path);
}

int merge_summary_style(const merge_result& result, const std::vector<conversion_failure>& failures)
{
    // A merge that made no MP3 warns even when no failure is listed.
    return result.mp3.empty() ? warning_box_style : batch_summary_style(failures);
}

int batch_summary_style(const std::vector<conversion_failure>& failures)
{
    return failures.empty() ? information_box_style : warning_box_style;
}

Text failure_list_text(const std::vector<conversion_failure>& failures)
{
    // The byte order mark tells Notepad the file is UTF-8, on a system of any code page.
    Text text = "\xEF\xBB\xBF";
    // One line per failure, with path and reason apart by a tab and ended by CRLF; an empty list
    // yields only the byte order mark.
    for (const conversion_failure& failure : failures)
        text += failure.source + "\t" + failure.reason + "\r\n";
    return text;
}

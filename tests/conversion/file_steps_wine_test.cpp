// Tool deployment and the conversion plan on a real (Wine) file system.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/conversion_plan.h"
#include "conversion/file_conversion.h"
#include "conversion/file_operations.h"
#include "conversion/tool_commands.h"
#include "conversion/tool_deployment.h"
#include "conversion/windows_disk.h"
#include "tool_images/tool_images.h"

namespace {
// RemoveDirectoryW removes only an empty folder, so the files inside must go first.
void remove_folder(const Text& folder)
{
    RemoveDirectoryW(wide(folder).c_str());
}

// A folder whose name no code page can spell, so that every step below also
// shows that such names work.
class scratch_folder : public testing::Test {
protected:
    void SetUp() override
    {
        // Takes a fresh temporary file's name and deletes the file, which gives a unique base for
        // the folder name.
        const Text file = new_temporary_file();
        ASSERT_FALSE(file.empty());
        delete_file(file);
        folder = file + " 음성 Straße Tiếng 😀 中文";
        ASSERT_TRUE(create_directories(folder));
    }
    void TearDown() override
    {
        // Deletes each entry that "*" matches. Tests that make subfolders remove those themselves,
        // because remove_folder below removes only an empty folder.
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(wide(path("*")).c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do
                delete_file(path(from_wide(entry.cFileName)));
            while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        remove_folder(folder);
    }

    Text path(const Text& name) const { return path_in_directory(folder, name); }

    // Counts entries without the directory attribute, so ".", ".." and subfolders are left out.
    // When the search fails, the count is 0.
    int files_in_folder() const
    {
        int count = 0;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(wide(path("*")).c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        do
            count += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        while (FindNextFileW(search, &entry));
        FindClose(search);
        return count;
    }

    // If the attribute call fails, the zero-initialised data yields a zero time.
    static FILETIME last_write(const Text& file)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(wide(file).c_str(), GetFileExInfoStandard, &data);
        return data.ftLastWriteTime;
    }

    Text folder;
};

// The length is given explicitly because the literal holds a NUL byte, which a plain constructor
// would stop at.
const ByteBlock image = ByteBlock("MZ\x90\0tool image", 14);

using tool_deployment = scratch_folder;

TEST_F(tool_deployment, writes_a_missing_tool_and_leaves_an_identical_one_alone)
{
    const Text tool = path(decoder_tool_name);
    ASSERT_TRUE(deploy_tool(tool, image));
    EXPECT_TRUE(file_holds(tool, image));
    const FILETIME written = last_write(tool);
    // The pause gives the write time room to move if the second deploy rewrote the file. An
    // unchanged time shows the identical file was left alone.
    Sleep(50);
    ASSERT_TRUE(deploy_tool(tool, image));
    const FILETIME after = last_write(tool);
    EXPECT_EQ(CompareFileTime(&written, &after), 0);
    EXPECT_EQ(files_in_folder(), 1);
}

TEST_F(tool_deployment, replaces_a_partial_or_foreign_file_without_leaving_temporaries)
{
    const Text tool = path(encoder_tool_name);
    // Three found states: a cut copy, the same length with other bytes, and an empty block, whose
    // write result is not required.
    for (const ByteBlock& found : {image.substr(0, 5), ByteBlock("MZ\x90\0TOOL IMAGE", 14), ByteBlock()}) {
        ASSERT_TRUE(write_file(tool, found) || found.empty());
        ASSERT_TRUE(deploy_tool(tool, image));
        EXPECT_TRUE(file_holds(tool, image));
        // One file afterwards shows that no temporary survived the replacement.
        EXPECT_EQ(files_in_folder(), 1);
    }
}

TEST_F(tool_deployment, refuses_an_empty_image_and_a_folder_it_cannot_write)
{
    EXPECT_FALSE(deploy_tool(path(decoder_tool_name), ByteBlock()));
    EXPECT_FALSE(file_exists(path(decoder_tool_name)));
    // The target folder does not exist, so deployment must report failure rather than create it.
    EXPECT_FALSE(deploy_tool(path_in_directory(path("missing folder"), decoder_tool_name), image));
}

TEST_F(tool_deployment, puts_lames_licence_beside_the_encoder)
{
    if (decoder_tool_image.empty() || encoder_tool_image.empty())
        GTEST_SKIP() << "this build carries no tool images";
    // No fallback folder is passed, so the tools must land in the preferred folder itself.
    const auto tools = deploy_tools_into(folder, Text());
    ASSERT_TRUE(tools.has_value());
    EXPECT_EQ(directory_of(tools->encoder), folder);
    EXPECT_TRUE(file_holds(path(encoder_licence_name), encoder_licence_text));
    // Three files: the decoder, the encoder and the licence text.
    EXPECT_EQ(files_in_folder(), 3);
    // The notice that names LAME's source, then the licence, both for Notepad.
    EXPECT_TRUE(encoder_licence_text.starts_with("v3vid.exe is LAME\r\n"));
    EXPECT_NE(encoder_licence_text.find("\r\n\t\t  GNU LIBRARY GENERAL PUBLIC LICENSE\r\n"), Text::npos);
    // Once every CRLF pair is taken out, no line feed may be left, which means each line ends in
    // CRLF.
    EXPECT_EQ(replace_bytes(encoder_licence_text, "\r\n").find('\n'), Text::npos);
}

TEST_F(tool_deployment, falls_back_to_the_local_folder_when_the_preferred_one_refuses)
{
    if (decoder_tool_image.empty() || encoder_tool_image.empty())
        GTEST_SKIP() << "this build carries no tool images";
    const Text fallback = path("local");
    // The preferred folder is missing, so the tools go to "local". The test cleans that folder up
    // itself, because TearDown deletes only files.
    const auto tools = deploy_tools_into(path("missing folder"), fallback);
    ASSERT_TRUE(tools.has_value());
    EXPECT_EQ(tools->decoder, path_in_directory(fallback, decoder_tool_name));
    EXPECT_TRUE(file_holds(tools->decoder, decoder_tool_image));
    EXPECT_TRUE(file_holds(tools->encoder, encoder_tool_image));
    delete_file(path_in_directory(fallback, encoder_licence_name));
    delete_file(tools->decoder);
    delete_file(tools->encoder);
    remove_folder(fallback);
}

using conversion_plan_on_disk = scratch_folder;

TEST_F(conversion_plan_on_disk, judges_the_content_not_the_name)
{
    // The 12 bytes hold a leading 0x02 and NUL bytes, hence the explicit length. The upper-case
    // name and the .amr name holding SILK bytes show that the content decides, not the name.
    ASSERT_TRUE(write_file(path("MSG.SILK"), ByteBlock("\x02#!SILK_V3\x01\x00", 12)));
    ASSERT_TRUE(write_file(path("x.amr"), ByteBlock("#!SILK_V3")));
    ASSERT_TRUE(write_file(path("talk.silk"), ByteBlock("#!AMR\n")));
    ASSERT_TRUE(write_file(path("wide.awb"), ByteBlock("#!AMR-WB\n")));
    // A multichannel AMR header and a cut-off SILK magic are both refused as not a voice.
    ASSERT_TRUE(write_file(path("multichannel.amr"), ByteBlock("#!AMR_MC1.0\n")));
    ASSERT_TRUE(write_file(path("short.silk"), ByteBlock("#!SIL")));
    ASSERT_TRUE(create_directories(path("silk")));
    const auto refusal_for = [](const Text& request) { return plan_conversions(request, windows_disk()).refused; };

    EXPECT_EQ(refusal_for(""), refusal::empty_path);
    EXPECT_EQ(refusal_for(path("MSG.SILK")), refusal::none);
    EXPECT_EQ(refusal_for(path("x.amr")), refusal::none);
    EXPECT_EQ(refusal_for(path("talk.silk")), refusal::none);
    EXPECT_EQ(refusal_for(path("wide.awb")), refusal::none);
    EXPECT_EQ(refusal_for(path("multichannel.amr")), refusal::not_a_voice);
    EXPECT_EQ(refusal_for(path("short.silk")), refusal::not_a_voice);
    EXPECT_EQ(refusal_for(path("missing.silk")), refusal::missing_file);
    // A folder path is planned as a batch, not as a single file.
    EXPECT_FALSE(plan_conversions(path("silk"), windows_disk()).single_file) << "a folder is a batch";
    // Removed here because TearDown deletes only files.
    remove_folder(path("silk"));
}

TEST_F(conversion_plan_on_disk, tells_a_file_another_program_holds_from_one_that_is_no_voice)
{
    const Text voice = path("held.silk");
    ASSERT_TRUE(write_file(voice, ByteBlock("\x02#!SILK_V3\x01\x00", 12)));
    const auto open_as = [&](DWORD access, DWORD sharing) {
        return CreateFileW(wide(voice).c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    // A recorder still writing it lets others read: it is a voice.
    HANDLE recorder = open_as(GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(recorder, INVALID_HANDLE_VALUE);
    // A writer that shares reading does not stop the planner from reading the header.
    EXPECT_EQ(plan_conversions(voice, windows_disk()).refused, refusal::none);
    CloseHandle(recorder);

    // Share mode 0 denies other openers, so the plan reports the file as unreadable and names it
    // in its reason.
    HANDLE holder = open_as(GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const conversion_plan plan = plan_conversions(voice, windows_disk());
    EXPECT_EQ(plan.refused, refusal::unreadable);
    EXPECT_EQ(plan.refused_reason, "文件正被其他程序使用：" + voice);
    CloseHandle(holder);
}

using file_operations = scratch_folder;

TEST_F(file_operations, an_exclusive_hold_keeps_others_out_and_goes_with_its_holder)
{
    // Shaped like a partial file left by a killed run. It is not empty, so the takeover's
    // truncation to 0 can be seen.
    const Text partial = path("~velmora-0123456789abcdef.part");
    ASSERT_TRUE(write_file(partial, "left by a killed run"));
    {
        exclusive_hold first;
        ASSERT_EQ(first.take(partial), hold_result::held) << "a file nobody holds is taken over";
        EXPECT_EQ(file_size(partial), 0);
        exclusive_hold second;
        // While the first hold lives, a second hold on the same file fails, even within one
        // process.
        EXPECT_EQ(second.take(partial), hold_result::held_by_another);
        EXPECT_TRUE(file_exists(partial));
    }
    // The file goes away once the first hold leaves scope.
    EXPECT_FALSE(file_exists(partial));
    exclusive_hold in_a_missing_folder;
    EXPECT_EQ(in_a_missing_folder.take(path_in_directory(path("missing"), "x.part")), hold_result::failed);
    // The cause of the failure is kept for last_system_error.
    EXPECT_EQ(last_system_error(), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
}

TEST_F(file_operations, work_on_names_outside_every_code_page)
{
    const Text name = path("😀 ơư ß.silk");
    ASSERT_TRUE(write_file(name, "\x02#!SILK_V3"));
    EXPECT_TRUE(file_exists(name));
    // 10 bytes: the 0x02 byte plus nine characters.
    EXPECT_EQ(file_size(name), 10);
    EXPECT_EQ(read_file_head(name, 4), "\x02#!S");
    // Made in the given folder, so replace_file can move it within one folder.
    const Text temporary = new_temporary_file(folder);
    ASSERT_EQ(directory_of(temporary), folder);
    EXPECT_TRUE(replace_file(temporary, path("음성.mp3")));
    EXPECT_TRUE(file_exists(path("음성.mp3")));
    EXPECT_FALSE(file_exists(temporary));
    EXPECT_TRUE(delete_file(name));
    // Only the renamed 음성.mp3 is left.
    EXPECT_EQ(files_in_folder(), 1);
}
}  // namespace

namespace {
TEST(tool_failure_reason, names_the_tools_error_line_else_the_tool_and_how_it_ended)
{
    tool_run not_started;
    tool_run failed;
    failed.started = true;
    failed.exit_status = 7;
    tool_run crashed;
    crashed.started = true;
    crashed.exit_status = 0xC0000005;  // an access violation
    tool_run succeeded;
    succeeded.started = true;

    // With no error line, a tool that never started gets the not-started message.
    EXPECT_EQ(tool_failure_reason(not_started, decoder_tool_name), "z3oro.exe 无法启动");
    // A given error line is reported as it stands, even after a clean exit.
    EXPECT_EQ(tool_failure_reason(succeeded, decoder_tool_name, "Error: no such file"), "Error: no such file");
    EXPECT_EQ(tool_failure_reason(failed, decoder_tool_name, "Error: no such file"), "Error: no such file");
    EXPECT_EQ(tool_failure_reason(failed, encoder_tool_name), "v3vid.exe 出错，退出状态 7");
    // 0xC0000005 is printed as unsigned decimal, 3221225477.
    EXPECT_EQ(tool_failure_reason(crashed, encoder_tool_name), "v3vid.exe 出错，退出状态 3221225477");
    // A tool that ended with status 0 and left no error line has no failure reason.
    EXPECT_EQ(tool_failure_reason(succeeded, encoder_tool_name), "");
}
}  // namespace

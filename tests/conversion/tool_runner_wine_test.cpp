// The tool runner against a scripted console program, served by the loop the
// conversions run in, with the display read back from the real window's controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/main_window.h"
#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/conversion_messages.h"
#include "conversion/file_operations.h"
#include "conversion/tool_commands.h"
#include "conversion/tool_deployment.h"
#include "conversion/tool_output.h"
#include "conversion/tool_runner.h"
#include "tests/conversion/encoder_progress.h"
#include "tool_images/tool_images.h"

namespace {
Text scripted_tool()
{
    // scripted_tool.exe is looked for in run_directory(), not in the current folder.
    return path_in_directory(run_directory(), "scripted_tool.exe");
}

Text command_line_for(std::initializer_list<Text> steps)
{
    // Each step is quoted separately, so a step holding spaces reaches the tool as one argument.
    Text line = quoted(scripted_tool());
    for (const Text& step : steps)
        line.append(" ").append(quoted(step));
    return line;
}

void drop_quit_request()
{
    // Removes any WM_QUIT left in this thread's queue, so it cannot end the loop of the next test.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

struct served_run {
    bool started = false;
    bool cancelled = false;  // the window was closed while the tool ran
    unsigned long exit_status = 0;
};

// One tool as a conversion runs it: its progress on the window, taken up once it ends.
class single_tool final : public tool_work {
public:
    single_tool(const Text& application_path, const Text& command_line, conversion_view& view,
                const output_listener& listener)
        : tool_(application_path, command_line, listener), view_(view)
    {
        // The bar is reset only when the tool started. Otherwise the display is left as it was.
        if (tool_.started())
            view_.show_progress_position(0);
    }

    void advance() override
    {
        if (!is_running())
            return;
        // has_ended is checked before reading, so the last output and the exit status are both
        // taken through finish.
        if (tool_.has_ended()) {
            exit_status_ = tool_.finish(&view_);
            ended_ = true;
            return;
        }
        tool_.read_waiting_output(&view_);
    }

    std::vector<void*> running_tools() const override
    {
        // The handle is listed only while running, so the runner stops waiting on a tool already
        // finished.
        return is_running() ? std::vector<void*>{tool_.handle()} : std::vector<void*>{};
    }

    void* handle() const { return tool_.handle(); }

    served_run serve()
    {
        // A closed window ends the run, and that is reported as cancelled.
        const bool closed = run_tool_with_progress(*this, view_) == tool_run_end::window_closed;
        return {tool_.started(), closed, exit_status_};
    }

private:
    bool is_running() const { return tool_.started() && !ended_; }

    tool_process tool_;
    conversion_view& view_;
    bool ended_ = false;
    unsigned long exit_status_ = 0;
};

class tool_runner : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.create(GetModuleHandleA(nullptr))); }
    void TearDown() override
    {
        if (!window.is_closed())
            DestroyWindow(window.handle());
        drop_quit_request();
    }

    served_run run(std::initializer_list<Text> steps, const output_listener& listener = {})
    {
        return run_tool(scripted_tool(), command_line_for(steps), listener);
    }

    served_run run_tool(const Text& tool, const Text& command_line, const output_listener& listener = {})
    {
        return single_tool(tool, command_line, window, listener).serve();
    }

    main_window window;
};

TEST_F(tool_runner, shows_each_figure_as_it_arrives_and_keeps_the_last_one)
{
    // The bar is set to 77 first, so the test can see that a printed figure replaces it. The space
    // in "42 %" follows the encoder's label.
    window.show_progress_position(77);
    const served_run result = run({"out:LAME 3.100 (x)\\n", "sleep:50", "out:   100/5678   ( 7%)|", "sleep:50",
                                 "out:  1234/5678  (42%)|", "sleep:50", "out:Packets decoded: 9\\n"});
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(window.progress_position(), 42);
    EXPECT_EQ(window.progress_caption(), "42 %");
}

TEST_F(tool_runner, joins_a_figure_split_between_two_reads)
{
    // The label "(42%)|" is split across two reads, with a pause between them, and is still read
    // as 42.
    run({"out:( 5%)|", "sleep:100", "out:  (4", "sleep:100", "out:2%)|"});
    EXPECT_EQ(window.progress_position(), 42);
    EXPECT_EQ(window.progress_caption(), "42 %");
}

// The encoder the program carries, run as the program runs it; then what it
// printed, in reads of every size.
TEST_F(tool_runner, shows_the_carried_encoders_progress_truthfully)
{
    // Deployed under its own name in run_directory() and deleted afterwards.
    const Text encoder = path_in_directory(run_directory(), "carried_v3vid.exe");
    const Text pcm = new_temporary_file();
    const Text mp3 = new_temporary_file();
    ASSERT_TRUE(deploy_tool(encoder, encoder_tool_image));
    ASSERT_TRUE(write_file(pcm, tone_pcm(60)));

    Text output;
    const served_run result =
        run_tool(encoder, encoder_command_line(encoder, pcm, mp3), [&](const Text& chunk) { output += chunk; });
    for (const Text& file : {encoder, pcm, mp3})
        delete_file(file);

    EXPECT_EQ(result.exit_status, 0u) << output;
    EXPECT_EQ(window.progress_position(), 100);
    EXPECT_EQ(window.progress_caption(), "100 %");
    expect_truthful_progress_at_every_read_size(output);
}

TEST_F(tool_runner, standard_error_counts_like_standard_output)
{
    run({"err:(33%)|"});
    EXPECT_EQ(window.progress_position(), 33);
}

TEST_F(tool_runner, a_silent_tool_resets_only_the_bar)
{
    window.show_progress_position(60);
    const served_run result = run({"sleep:100"});
    EXPECT_TRUE(result.started);
    // The constructor sets only the bar to 0. With no figure printed, the caption keeps the
    // window's initial "0%".
    EXPECT_EQ(window.progress_position(), 0);
    EXPECT_EQ(window.progress_caption(), "0%");
}

TEST_F(tool_runner, reports_the_exit_status_and_does_not_mistake_259_for_running)
{
    // Status 259 is the value Windows reports for a process still running, so it must still be
    // read as an ended tool. The 5 s limit catches a runner that keeps waiting.
    for (unsigned long status : {0ul, 3ul, 259ul}) {
        const ULONGLONG start = GetTickCount64();
        const served_run result = run({"out:(1%)", concat_text("exit:", std::to_string(status))});
        EXPECT_EQ(result.exit_status, status);
        EXPECT_LT(GetTickCount64() - start, 5000u);
    }
}

TEST_F(tool_runner, reads_everything_printed_even_right_before_the_end)
{
    std::size_t bytes = 0;
    Text last_chunk;
    const served_run result = run({"lines:2000", "sleep:200", "out:tail (99%)|", "exit:0"}, [&](const Text& chunk) {
        bytes += chunk.size();
        // Each chunk holds at most 260 bytes.
        EXPECT_LE(chunk.size(), 260u);
        last_chunk = chunk;
    });
    EXPECT_EQ(result.exit_status, 0u);
    // Each generated line is 21 bytes: two six-wide numbers, a slash, a space, "(NN%)", "|" and a
    // newline. The tail "tail (99%)|" adds 11.
    EXPECT_EQ(bytes, 2000u * 21u + 11u);
    EXPECT_EQ(window.progress_position(), 99);
    EXPECT_TRUE(last_chunk.ends_with("tail (99%)|"));
}

TEST_F(tool_runner, a_tool_that_cannot_start_ends_the_serving_at_once_and_leaves_the_display)
{
    window.show_progress_position(50);
    const Text missing = path_in_directory(run_directory(), "no_such_tool.exe");
    const ULONGLONG start = GetTickCount64();
    const served_run result = run_tool(missing, quoted(missing));
    EXPECT_FALSE(result.started);
    EXPECT_LT(GetTickCount64() - start, 5000u);
    // A tool that never started must not touch the display, so the bar stays at 50.
    EXPECT_EQ(window.progress_position(), 50);
    EXPECT_EQ(window.progress_caption(), "0%");
}

TEST_F(tool_runner, closing_the_window_ends_the_running_tool)
{
    // WM_CLOSE is queued before serving begins. The tool would sleep 20 s, so ending within 10 s
    // shows it was stopped.
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);
    const ULONGLONG start = GetTickCount64();
    const served_run result = run({"sleep:20000", "out:(50%)"});
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(window.is_closed());
    EXPECT_LT(GetTickCount64() - start, 10000u);
}

TEST_F(tool_runner, starts_a_tool_from_a_folder_outside_every_code_page_and_reads_its_utf8_error_line)
{
    const Text folder = path_in_directory(run_directory(), "음성 Straße Tiếng 😀 中文");
    ASSERT_TRUE(create_directories(folder));
    const Text tool = path_in_directory(folder, "scripted_tool.exe");
    ASSERT_TRUE(CopyFileW(wide(scripted_tool()).c_str(), wide(tool).c_str(), FALSE));
    const Text error = "Error: could not open input file " + path_in_directory(folder, "😀 ơư.silk");
    error_line_finder errors;
    // Backslashes are doubled so that the path reaches the tool's output unchanged. The trailing
    // \\n becomes a newline in the tool.
    Text escaped_error;  // the tool reads \\ as one backslash
    for (char byte : error)
        escaped_error += byte == '\\' ? Text("\\\\") : Text(1, byte);
    const served_run result = run_tool(tool, quoted(tool) + " " + quoted("out:" + escaped_error + "\\n"),
                                       [&](const Text& chunk) { errors.add_output(chunk); });
    delete_file(tool);
    RemoveDirectoryW(wide(folder).c_str());
    EXPECT_TRUE(result.started);
    EXPECT_EQ(errors.first_error_line(), error);
    // Compares only the first five wide characters, the fixed start of the message.
    EXPECT_EQ(wide(failed_message(errors.first_error_line())).substr(0, 5), L"转换失败：");
    EXPECT_NE(wide(failed_message(errors.first_error_line())).find(L"음성 Straße Tiếng 😀 中文\\😀 ơư.silk"),
              std::wstring::npos);
}

// A box the user opens runs a message loop of its own; the tools must go on
// meanwhile, or they stall for as long as the box stays open once their pipe is full.
TEST_F(tool_runner, the_about_box_held_open_does_not_stall_a_running_tool)
{
    HMENU system_menu = GetSystemMenu(window.handle(), FALSE);
    // The last item of the system menu is taken as the about command.
    const UINT about_command = GetMenuItemID(system_menu, GetMenuItemCount(system_menu) - 1);
    std::size_t bytes = 0;
    // Far more than the pipe holds: the tool can only end if its output is read.
    single_tool tool(scripted_tool(), command_line_for({"lines:40000", "out:(100%)|"}), window,
                     [&](const Text& chunk) { bytes += chunk.size(); });
    ASSERT_TRUE(PostMessageW(window.handle(), WM_SYSCOMMAND, about_command, 0));

    std::atomic<bool> box_seen = false;
    std::atomic<bool> tool_ended_under_the_box = false;
    std::thread reader([&] {
        HWND box = nullptr;
        // Polls for up to 200 × 50 ms for a dialog of class #32770 carrying the program's message
        // title.
        for (int tries = 0; tries < 200 && box == nullptr; ++tries, Sleep(50))
            box = FindWindowW(L"#32770", wide(message_title()).c_str());
        box_seen = box != nullptr;
        if (box == nullptr)
            return;
        // The tool must end within 30 s while the box is still a window. The box is then closed
        // with IDOK.
        tool_ended_under_the_box = WaitForSingleObject(tool.handle(), 30000) == WAIT_OBJECT_0 && IsWindow(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    // Serving runs on this thread. The box's own loop runs inside it while the reader thread
    // watches.
    const served_run result = tool.serve();
    reader.join();

    EXPECT_TRUE(box_seen) << "the about box did not open";
    EXPECT_TRUE(tool_ended_under_the_box);
    EXPECT_EQ(result.exit_status, 0u);
    EXPECT_EQ(bytes, 40000u * 21u + 7u);
    EXPECT_EQ(window.progress_caption(), "100 %");
}

TEST_F(tool_runner, the_bar_limits_written_positions_to_its_range)
{
    // Written positions are clamped to 0..100, so 150 and 32768 show as 100 and -5 shows as 0.
    for (auto [written, shown] : {std::pair{150, 100}, {-5, 0}, {32768, 100}, {100, 100}, {0, 0}, {42, 42}}) {
        window.show_progress_position(written);
        EXPECT_EQ(window.progress_position(), shown) << written;
    }
}
}  // namespace

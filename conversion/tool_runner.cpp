#include "conversion/tool_runner.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/process_events.h"
#include "conversion/progress_display.h"

namespace {
// Short enough that the window feels immediate, long enough that waiting costs
// next to no processor time.
constexpr DWORD wake_interval_ms = 15;
// Room for what a chatty tool prints between two wakes, so it never waits for us
// (the decoder tool writes its packet counter for every packet, 50 a second of voice).
constexpr DWORD pipe_buffer_size = 1 << 16;

struct pipe_ends {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

pipe_ends create_output_pipe()
{
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    pipe_ends pipe;
    if (!CreatePipe(&pipe.read, &pipe.write, &attributes, pipe_buffer_size))
        return {};
    // Only the write end is the tool's business.
    SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// Every tool runs in this job, which ends them all once its last handle closes:
// when the program ends in any way, killed from Task Manager included, no tool
// goes on writing. Made once and never closed by hand.
HANDLE tools_job()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made != nullptr)
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return made;
    }();
    return job;
}

// The process attribute that makes a new process inside a job (Windows 10 and
// later): a tool put into the job only after its start would outlive a program
// killed in between, left suspended for good. Empty where the system lacks it.
class job_membership_attribute {
public:
    explicit job_membership_attribute(HANDLE job) : job_(job)
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (job_ == nullptr || size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job_, sizeof job_, nullptr,
                                       nullptr))
            release();
    }
    ~job_membership_attribute() { release(); }
    job_membership_attribute(const job_membership_attribute&) = delete;
    job_membership_attribute& operator=(const job_membership_attribute&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    void release()
    {
        if (list_ != nullptr)
            DeleteProcThreadAttributeList(list_);
        list_ = nullptr;
    }

    HANDLE job_;  // the attribute points at this handle until the process is made
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

PROCESS_INFORMATION start_tool(const Text& application_path, const Text& command_line, HANDLE output)
{
    STARTUPINFOEXW start_info{};
    start_info.StartupInfo.cb = sizeof start_info.StartupInfo;
    start_info.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    start_info.StartupInfo.wShowWindow = SW_HIDE;
    start_info.StartupInfo.hStdOutput = output;
    start_info.StartupInfo.hStdError = output;
    const std::wstring application = wide(application_path);
    const std::wstring working_directory = wide(folder_part(application_path));
    const wchar_t* const directory = working_directory.empty() ? nullptr : working_directory.c_str();
    std::wstring writable_command_line = wide(command_line);
    PROCESS_INFORMATION process_info{};

    const job_membership_attribute in_job(tools_job());
    if (in_job.list() != nullptr) {
        STARTUPINFOEXW extended = start_info;
        extended.StartupInfo.cb = sizeof extended;
        extended.lpAttributeList = in_job.list();
        if (CreateProcessW(application.c_str(), writable_command_line.data(), nullptr, nullptr, TRUE,
                           EXTENDED_STARTUPINFO_PRESENT, nullptr, directory, &extended.StartupInfo, &process_info))
            return process_info;
    }
    // Without that attribute the tool waits suspended until it is in the job, so that it never runs
    // outside it; only a kill in that moment can leave it behind.
    if (CreateProcessW(application.c_str(), writable_command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       nullptr, directory, &start_info.StartupInfo, &process_info)) {
        if (tools_job() != nullptr)
            AssignProcessToJobObject(tools_job(), process_info.hProcess);
        ResumeThread(process_info.hThread);
    }
    return process_info;
}

DWORD bytes_waiting(HANDLE read_end)
{
    DWORD available = 0;
    if (read_end == nullptr || !PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr))
        return 0;
    return available;
}

void close_handle(HANDLE handle)
{
    if (handle != nullptr)
        CloseHandle(handle);
}

bool view_closed(const conversion_view* view)
{
    return view != nullptr && view->is_closed();
}
}  // namespace

tool_process::tool_process(const Text& application_path, const Text& command_line, output_listener listener)
    : listener_(std::move(listener))
{
    pipe_ends pipe = create_output_pipe();
    const PROCESS_INFORMATION process_info = start_tool(application_path, command_line, pipe.write);
    close_handle(pipe.write);
    process_ = process_info.hProcess;
    thread_ = process_info.hThread;
    read_end_ = pipe.read;
}

tool_process::~tool_process()
{
    if (process_ != nullptr && !has_ended()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    close_handle(process_);
    close_handle(thread_);
    close_handle(read_end_);
}

bool tool_process::has_ended() const
{
    return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

void tool_process::read_waiting_output(conversion_view* view)
{
    DWORD waiting = bytes_waiting(read_end_);
    while (waiting > 0 && !view_closed(view)) {
        const DWORD delivered = read_chunks(view, waiting);
        if (delivered == 0)
            return;
        waiting = delivered < waiting ? waiting - delivered : 0;
    }
}

unsigned long tool_process::finish(conversion_view* view)
{
    // The tool has ended: everything it printed is in the pipe.
    DWORD waiting = bytes_waiting(read_end_);
    while (waiting > 0 && !view_closed(view) && read_chunks(view, waiting) > 0)
        waiting = bytes_waiting(read_end_);
    DWORD exit_status = 0;
    GetExitCodeProcess(process_, &exit_status);
    return exit_status;
}

// One read takes everything waiting; it is then handled in the pieces that reading
// chunk by chunk would have delivered, at a fraction of the system calls.
unsigned long tool_process::read_chunks(conversion_view* view, unsigned long waiting)
{
    Text block(std::min<unsigned long>(waiting, pipe_buffer_size), '\0');
    DWORD delivered = 0;
    if (!ReadFile(read_end_, block.data(), static_cast<DWORD>(block.size()), &delivered, nullptr))
        return 0;
    for (DWORD start = 0; start < delivered && !view_closed(view); start += chunk_size)
        handle_chunk(block.substr(start, std::min<DWORD>(chunk_size, delivered - start)), view);
    return delivered;
}

void tool_process::handle_chunk(const Text& chunk, conversion_view* view)
{
    if (listener_)
        listener_(chunk);
    if (auto display = progress_.display_for(chunk); display && view != nullptr)
        view->show_progress(*display);
}

namespace {
// The work whose messages are being served, for the timer below; none outside.
struct served_work {
    tool_work* work = nullptr;
    const conversion_view* view = nullptr;
    bool advancing = false;
};
served_work served;

// A box or a menu runs a message loop of its own inside the messages served, and
// that loop dispatches this timer: the work goes on while the user reads.
void CALLBACK advance_served_work(HWND, UINT, UINT_PTR, DWORD)
{
    if (served.work == nullptr || served.advancing || served.view->is_closed())
        return;
    served.advancing = true;
    served.work->advance();
    served.advancing = false;
}

void serve_messages(tool_work& work, const conversion_view& view)
{
    served = {&work, &view, false};
    const UINT_PTR timer = SetTimer(nullptr, 0, wake_interval_ms, advance_served_work);
    process_events();
    if (timer != 0)
        KillTimer(nullptr, timer);
    served = {};
}
}  // namespace

tool_run_end run_tool_with_progress(tool_work& work, const conversion_view& view)
{
    for (;;) {
        if (view.is_closed())
            return tool_run_end::window_closed;
        work.advance();
        const std::vector<void*> tools = work.running_tools();
        if (tools.empty())
            return tool_run_end::work_done;
        const auto count = static_cast<DWORD>(tools.size());
        const DWORD woken_by = MsgWaitForMultipleObjects(count, tools.data(), FALSE,
                                                         wake_interval_ms, QS_ALLINPUT);
        if (woken_by == WAIT_OBJECT_0 + count)
            serve_messages(work, view);
    }
}

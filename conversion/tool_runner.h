#pragma once
// Runs console tools hidden, turns what they print into progress on the window,
// and keeps the window served while they run.
#include <functional>
#include <vector>

#include "common/text.h"
#include "conversion/conversion_view.h"
#include "conversion/progress_display.h"

// How a tool run went.
struct tool_run {
    bool started = false;
    unsigned long exit_status = 0;
};

// Called with every chunk read from the tool, as it was read.
using output_listener = std::function<void(const Text& chunk)>;

// One tool started hidden in the folder that holds it, with exactly this path and
// command line and its standard output and error on one pipe. Several can run
// side by side: their owner waits on the handles and reads each in turn.
class tool_process {
public:
    tool_process(const Text& application_path, const Text& command_line, output_listener listener = {});
    // A tool still running is ended: only ever our own child, by its handle.
    ~tool_process();
    tool_process(const tool_process&) = delete;
    tool_process& operator=(const tool_process&) = delete;

    bool started() const { return process_ != nullptr; }
    // Signalled once the tool has ended.
    void* handle() const { return process_; }
    bool has_ended() const;
    // Handles what has arrived so far, chunk by chunk, without waiting for more;
    // the chunks are shown on the view when one is given.
    void read_waiting_output(conversion_view* view);
    // Once the tool has ended: reads everything it printed and gives its exit status.
    unsigned long finish(conversion_view* view);

private:
    unsigned long read_chunks(conversion_view* view, unsigned long waiting);
    void handle_chunk(const Text& chunk, conversion_view* view);

    void* process_ = nullptr;
    void* thread_ = nullptr;
    void* read_end_ = nullptr;
    output_listener listener_;
    progress_reader progress_;
};

// Work that runs tools, such as the conversions of one click. run_tool_with_progress drives it.
class tool_work {
public:
    // Does all that can be done without waiting: takes up the tools that have
    // ended, reads what the running ones printed, starts tools where there is room.
    virtual void advance() = 0;
    // The processes of the tools that run now; each is signalled once it ends.
    virtual std::vector<void*> running_tools() const = 0;

protected:
    ~tool_work() = default;
};

enum class tool_run_end { work_done, window_closed };

// Drives the work until no tool of it runs any more, waiting on the tools and
// serving the window's messages meanwhile. The work goes on while a box or a
// menu that the user opened holds the thread, so that no tool ever stalls on a
// full pipe. Stops once the window is closed; the work's tools are then its own
// to end.
tool_run_end run_tool_with_progress(tool_work& work, const conversion_view& view);

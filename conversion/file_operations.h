#pragma once
// The file and folder calls of the conversion, each behind a name that says
// what it does.
#include <cstdint>
#include <optional>

#include "common/text.h"
#include "conversion/mp3_origin.h"

// The folder of the program's executable, without a trailing backslash (C: for
// a program in a drive's root).
Text run_directory();

bool file_exists(const Text& path);
// The size in bytes, or -1 when there is no such file.
std::int64_t file_size(const Text& path);
// Up to count bytes from the start of the file; nullopt when it cannot be read,
// with the reason in last_system_error().
std::optional<Text> read_file_head(const Text& path, int count);

// A folder, like a missing file, has no stamp (size -1).
file_stamp stamp_of(const Text& path);
// Gives the file at to the creation and last-write times of the file at from.
bool copy_file_times(const Text& from, const Text& to);
// The year of a file time in the user's time zone; 0 when it names none.
int local_year_of(std::uint64_t file_time);
// A file time as the user's clock showed it, "2026-12-13 09:05:00"; empty when it names none.
Text local_time_text(std::uint64_t file_time);
// True when the file holds exactly these bytes.
bool file_holds(const Text& path, const ByteBlock& data);

// Creates or truncates the file and writes all bytes; false when the path is
// empty, the file cannot be opened or a write fails, and then no file is left
// there.
bool write_file(const Text& path, const ByteBlock& data);
bool delete_file(const Text& path);
// Moves a file over another one of the same volume in one step.
bool replace_file(const Text& source, const Text& destination);
// Moves a file to a name of the same volume that nothing holds yet; false when
// something is there (or the move fails otherwise).
bool move_file_unless_taken(const Text& source, const Text& destination);
bool create_directories(const Text& path);

// A file written piece after piece from its start, held open, shared with nobody,
// until it is closed. A failed call leaves the reason in last_system_error().
class appending_file {
public:
    appending_file() = default;
    ~appending_file();
    appending_file(const appending_file&) = delete;
    appending_file& operator=(const appending_file&) = delete;

    // Empties the file at path, or makes it.
    bool open(const Text& path);
    void close();
    // The whole content of the file at path, read through a buffer of fixed size.
    bool append_file(const Text& path);
    bool append_zeros(std::int64_t count);
    // The bytes written so far.
    std::int64_t size() const { return size_; }

private:
    bool write(unsigned long count);

    void* handle_ = nullptr;
    std::int64_t size_ = 0;
    Text buffer_;
};

// The user's temporary folder, without a trailing backslash; empty when the
// system names none.
Text temporary_directory();

// A new, empty file of a unique partial-file name in the given folder (the
// user's temporary folder when none is given); empty when none could be made,
// with the reason in last_system_error().
Text new_temporary_file(const Text& directory = Text());

enum class hold_result { held, held_by_another, failed };

// A file made and held open, shared with nobody, for as long as this object
// lives, then removed: a sign to other programs that try to take the same file.
class exclusive_hold {
public:
    exclusive_hold() = default;
    ~exclusive_hold();
    exclusive_hold(const exclusive_hold&) = delete;
    exclusive_hold& operator=(const exclusive_hold&) = delete;

    // Makes the file, or takes over one that nobody holds; held_by_another while
    // another program holds it; failed with the reason in last_system_error().
    hold_result take(const Text& path);

private:
    void* handle_ = nullptr;
};

// Removes the partial files of runs that were killed, once a day old.
void remove_abandoned_partial_files(const Text& directory);

// The system's code for why the last failed call of this thread failed.
unsigned long last_system_error();

// After a failed write to path: why it could not be written now (a nearly full
// volume counts as full), by the system's error code; 0 when it can be.
unsigned long write_error_at(const Text& path);

// %LOCALAPPDATA%\Velmora\tools: where the tools go when the program's own folder
// cannot take them. Empty when the system names no such folder.
Text local_tools_directory();


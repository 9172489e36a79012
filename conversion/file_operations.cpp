/*
 * Carries out the conversion's file and folder work through the Windows API, each path turned by
 * system_path before a call. Handles opened inside one function belong to a local owner that
 * closes them on every return. appending_file writes a file in pieces through a one-megabyte
 * buffer that lives only while the file is open. exclusive_hold keeps an unshared, delete-on-close
 * file open as a sign other processes can see. Partial files get names from the process id and a
 * counter, and are removed once they are a day old. write_error_at works out, after a write has
 * failed, why it failed.
 */
#include "conversion/file_operations.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/system_path.h"

namespace {
// A partial file this old belongs to a run that was killed: no conversion takes a day.
constexpr ULONGLONG abandoned_after_100ns = 24ULL * 60 * 60 * 10'000'000;
// Less room than this on a volume after a failed write: the disk was full.
constexpr ULONGLONG nearly_full_bytes = 1 << 20;

// Owns a handle from CreateFileW, whose failure value is INVALID_HANDLE_VALUE rather than null, so
// a failed open is never passed to CloseHandle.
class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    ~file_handle()
    {
        if (is_open())
            CloseHandle(handle_);
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Shared with a program that writes it, as the decoder tool's own reading is: a
// voice file still being recorded can be read.
file_handle open_for_reading(const Text& path)
{
    // OPEN_EXISTING makes a missing file fail here instead of being created empty.
    return file_handle(CreateFileW(system_path(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Up to count bytes; nullopt when a read fails (a region another program locked).
std::optional<Text> read_up_to(HANDLE file, std::size_t count)
{
    // ReadFile takes a DWORD count, so the read goes in pieces of at most one megabyte. A read of
    // zero bytes is the file's end, and the text is cut to what arrived: asked for 100 bytes of a
    // 40-byte file, the first read gives 40, the second 0, and the result is 40 bytes long.
    Text bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - filled, 1 << 20));
        if (!ReadFile(file, bytes.data() + filled, wanted, &read, nullptr))
            return std::nullopt;
        if (read == 0)
            break;
        filled += read;
    }
    bytes.resize(filled);
    return bytes;
}

// A write that reports zero bytes counts as a failure, so the loop cannot go on forever without
// moving forward.
bool write_all(HANDLE file, std::string_view data)
{
    std::size_t written_in_all = 0;
    while (written_in_all < data.size()) {
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size() - written_in_all, 1 << 20));
        if (!WriteFile(file, data.data() + written_in_all, wanted, &written, nullptr) || written == 0)
            return false;
        written_in_all += written;
    }
    return true;
}
}  // namespace

// When the buffer is too small, GetModuleFileNameW cuts the path and returns the buffer's full
// length. A length equal to the size therefore means the buffer is doubled and the call tried
// again: 260, then 520, and so on.
Text run_directory()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size())
            return directory_of(from_wide({path.data(), length}));
        path.resize(path.size() * 2);
    }
}

// A folder counts as existing here too, whereas stamp_of gives a folder no stamp.
bool file_exists(const Text& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(system_path(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

std::int64_t file_size(const Text& path)
{
    return stamp_of(path).size;
}

// The size and the write time each come in two 32-bit halves. A high size half of 1 and a low half
// of 0 give 4,294,967,296 bytes.
file_stamp stamp_of(const Text& path)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &attributes)
        || (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return file_stamp{};
    const FILETIME& written = attributes.ftLastWriteTime;
    return {(static_cast<std::int64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow,
            (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime};
}

// Write-attributes access is enough for SetFileTime. The null last-access time leaves that time as
// it was.
bool copy_file_times(const Text& from, const Text& to)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(system_path(from).c_str(), GetFileExInfoStandard, &attributes))
        return false;
    file_handle file(CreateFileW(system_path(to).c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.is_open()
        && SetFileTime(file.get(), &attributes.ftCreationTime, nullptr, &attributes.ftLastWriteTime) != 0;
}

namespace {
// A file time of 0 counts as no time at all. The 64-bit value is split back into its low and high
// DWORDs, and the null time zone means the zone currently set.
std::optional<SYSTEMTIME> local_time_of(std::uint64_t file_time)
{
    const FILETIME universal_time{static_cast<DWORD>(file_time), static_cast<DWORD>(file_time >> 32)};
    SYSTEMTIME universal, local;
    if (file_time == 0 || !FileTimeToSystemTime(&universal_time, &universal)
        || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return std::nullopt;
    return local;
}
}  // namespace

int local_year_of(std::uint64_t file_time)
{
    const auto local = local_time_of(file_time);
    return local ? local->wYear : 0;
}

// The format fills 19 characters plus the terminating zero, well within the 32-byte buffer.
Text local_time_text(std::uint64_t file_time)
{
    const auto local = local_time_of(file_time);
    if (!local)
        return Text();
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local->wYear, local->wMonth, local->wDay,
                  local->wHour, local->wMinute, local->wSecond);
    return text;
}

// A negative count reads nothing rather than being made into a huge size_t.
std::optional<Text> read_file_head(const Text& path, int count)
{
    file_handle file = open_for_reading(path);
    if (!file.is_open())
        return std::nullopt;
    return read_up_to(file.get(), std::max(count, 0));
}

// Comparing sizes first turns down a file of another length without reading it. A failed read
// gives nullopt, which never equals the data.
bool file_holds(const Text& path, const ByteBlock& data)
{
    if (file_size(path) != static_cast<std::int64_t>(data.size()))
        return false;
    file_handle file = open_for_reading(path);
    return file.is_open() && read_up_to(file.get(), data.size()) == data;
}

bool write_file(const Text& path, const ByteBlock& data)
{
    if (path.empty())
        return false;
    {
        // The handle is shared with nobody, so it must close at the end of this block before
        // DeleteFileW can remove the file.
        file_handle file(CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.is_open())
            return false;
        if (write_all(file.get(), data))
            return true;
    }
    // What a full disk cut short would pass for the whole file.
    DeleteFileW(system_path(path).c_str());
    return false;
}

bool delete_file(const Text& path)
{
    return DeleteFileW(system_path(path).c_str()) != 0;
}

bool replace_file(const Text& source, const Text& destination)
{
    // Without MOVEFILE_COPY_ALLOWED the move fails across volumes rather than copying.
    return MoveFileExW(system_path(source).c_str(), system_path(destination).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool move_file_unless_taken(const Text& source, const Text& destination)
{
    // With no flags, a destination that already exists makes the move fail with
    // ERROR_ALREADY_EXISTS; merge_run looks for that code to try the next name.
    return MoveFileExW(system_path(source).c_str(), system_path(destination).c_str(), 0) != 0;
}

appending_file::~appending_file()
{
    close();
}

bool appending_file::open(const Text& path)
{
    close();
    handle_ = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // The class uses null, not INVALID_HANDLE_VALUE, to mean closed, so a failed open is stored as
    // null.
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        return false;
    }
    size_ = 0;
    // The buffer is allocated again on each open because close frees it.
    buffer_.resize(1 << 20);
    return true;
}

// The buffer goes too: a long merge keeps many closed files, and must not keep a megabyte for each.
void appending_file::close()
{
    if (handle_ != nullptr)
        CloseHandle(handle_);
    handle_ = nullptr;
    Text().swap(buffer_);
}

bool appending_file::append_file(const Text& path)
{
    file_handle source = open_for_reading(path);
    // A closed appending_file also has no buffer, so the handle check keeps the read from going
    // into empty storage.
    if (!source.is_open() || handle_ == nullptr)
        return false;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(source.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &read, nullptr))
            return false;
        if (read == 0)
            return true;
        if (!write(read))
            return false;
    }
}

// A count of zero or less writes nothing and succeeds. For a count of 3 MiB the whole buffer is
// cleared once and written three times.
bool appending_file::append_zeros(std::int64_t count)
{
    // A pause is far shorter than the buffer: only what it takes is cleared.
    std::fill_n(buffer_.begin(), std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer_.size())), '\0');
    while (count > 0) {
        const auto piece = static_cast<DWORD>(std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer_.size())));
        if (handle_ == nullptr || !write(piece))
            return false;
        count -= piece;
    }
    return true;
}

// count bytes are taken from the start of the buffer, and size_ grows only by what was actually
// written.
bool appending_file::write(unsigned long count)
{
    if (!write_all(handle_, std::string_view(buffer_).substr(0, count)))
        return false;
    size_ += count;
    return true;
}

bool create_directories(const Text& path)
{
    if (path.empty())
        return false;
    // A path that already exists succeeds only if it is a folder.
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const Text parent = directory_of(path);
    // The parent's own result is ignored: if it fails, the CreateDirectoryW below fails and
    // reports it. The parent equal to the path stops the recursion at a root.
    if (!parent.empty() && parent != path)
        create_directories(parent);
    // ERROR_ALREADY_EXISTS counts as success, since the folder may have been made by someone else
    // after the check above.
    return CreateDirectoryW(system_path(path).c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

Text temporary_directory()
{
    wchar_t temporary[MAX_PATH + 1];
    // When the buffer is too small, GetTempPathW returns the size it needs, which is more than
    // MAX_PATH.
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH)
        return Text();
    return without_trailing_backslash(from_wide({temporary, length}));
}

Text new_temporary_file(const Text& directory)
{
    const Text folder = directory.empty() ? temporary_directory() : directory;
    if (folder.empty())
        return Text();
    // The counter is shared by every thread of the process, and InterlockedIncrement gives each
    // call its own number.
    static LONG made = 0;
    for (;;) {
        const Text path =
            path_in_directory(folder, partial_file_name(GetCurrentProcessId(), InterlockedIncrement(&made)));
        // CREATE_NEW fails if the name is already taken, which guarantees the file is new.
        HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return path;
        }
        // Left by an earlier process of the same number: the next name is tried.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return Text();
    }
}

void remove_abandoned_partial_files(const Text& directory)
{
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    // Joins a FILETIME's halves into one count of 100-nanosecond ticks, the unit of
    // abandoned_after_100ns.
    const auto ticks = [](const FILETIME& time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    const Text pattern = path_in_directory(directory, partial_file_pattern());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(system_path(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const bool is_file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        const Text name = from_wide(found.cFileName);
        const bool old_enough = ticks(now_time) - ticks(found.ftLastWriteTime) > abandoned_after_100ns;
        // Only plain files that match the partial-file name rule are deleted, so other files
        // matching the search pattern stay.
        if (is_file && is_partial_file_name(name) && old_enough)
            delete_file(path_in_directory(directory, name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

exclusive_hold::~exclusive_hold()
{
    if (handle_ != nullptr)
        CloseHandle(handle_);
}

hold_result exclusive_hold::take(const Text& path)
{
    // Shared with nobody, so that a second program's attempt fails; removed by the
    // system when the handle closes, also when the program is killed.
    HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? hold_result::held_by_another : hold_result::failed;
    handle_ = file;
    return hold_result::held;
}

unsigned long last_system_error()
{
    return GetLastError();
}

unsigned long write_error_at(const Text& path)
{
    ULARGE_INTEGER available{};
    // Less than one megabyte free on the file's volume is reported as a full disk before anything
    // else is tried.
    if (GetDiskFreeSpaceExW(system_path(path_in_directory(directory_of(path), Text())).c_str(), &available, nullptr,
                            nullptr)
        && available.QuadPart < nearly_full_bytes)
        return ERROR_DISK_FULL;
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // OPEN_ALWAYS tests whether the path can be written to now, without destroying a file that is
    // there.
    HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    // After a successful OPEN_ALWAYS, ERROR_ALREADY_EXISTS means the file was already there.
    // Otherwise this probe made it, and it is removed again.
    const bool made_here = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    if (made_here)
        DeleteFileW(system_path(path).c_str());
    return 0;
}

Text local_tools_directory()
{
    wchar_t folder[MAX_PATH];
    // GetEnvironmentVariableW returns the size it needs when the buffer is too small, so a length
    // of MAX_PATH or more is turned down.
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return Text();
    return path_in_directory(path_in_directory(from_wide({folder, length}), "Velmora"), "tools");
}

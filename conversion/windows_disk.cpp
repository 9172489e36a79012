/*
 * Gives the conversion plan its view of the disk through the Windows file calls: folder checks,
 * existence, folder listings, the first bytes of a file and its stamp. Every path given to a
 * system call goes through system_path first.
 */
#include "conversion/windows_disk.h"

#include <windows.h>

#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/file_operations.h"
#include "conversion/system_path.h"

namespace {
bool is_dot_entry(const wchar_t* name)
{
    // Matches only "." and ".."; names such as "..x" or ".name" are listed.
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}
}  // namespace

bool windows_disk::is_folder(const Text& path) const
{
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool windows_disk::exists(const Text& path) const
{
    return file_exists(path);
}

std::vector<folder_entry> windows_disk::list_folder(const Text& folder) const
{
    std::vector<folder_entry> entries;
    WIN32_FIND_DATAW found;
    // FindFirstFileW already returns the first entry, which is why the loop below is a do-while:
    // that entry is handled before FindNextFileW is called.
    HANDLE search = FindFirstFileW(system_path(path_in_directory(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool leads_elsewhere = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Folders that are reparse points are left out of the listing. Files that are reparse
        // points are still listed.
        if (!is_dot_entry(found.cFileName) && !(is_folder && leads_elsewhere))
            entries.push_back({from_wide(found.cFileName), is_folder});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

file_head windows_disk::read_head(const Text& path, int count) const
{
    if (std::optional<Text> head = read_file_head(path, count))
        return {std::move(*head)};
    // A failed read gives an empty head together with the system's last error.
    return {Text(), last_system_error()};
}

file_stamp windows_disk::stamp(const Text& path) const
{
    return stamp_of(path);
}

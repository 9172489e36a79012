#include "app/file_selection.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "app/main_window.h"
#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/windows_disk.h"

namespace {
// Several files may be chosen at once, for a batch.
constexpr DWORD dialog_flags =
    OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
// Room for thousands of names after their folder; a choice that needs more
// makes the dialog ask for a larger buffer, and it opens again with that.
constexpr DWORD first_file_name_buffer_size = 1 << 20;

Text dropped_path(HDROP drop, UINT index)
{
    std::wstring path(DragQueryFileW(drop, index, nullptr, 0), L'\0');
    DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size()) + 1);
    return from_wide(path);
}

// The dialog starts in the folder of the last choice, with its (first) name filled in.
// A single path is whole even when its name holds ";".
Text first_path(const Text& paths)
{
    if (!is_batch_request(paths, windows_disk()))
        return cleaned_path(paths);
    const std::vector<Text> all = split_path_list(paths);
    return all.empty() ? Text() : all.front();
}

// A list of several names ends in two zeros; one that fills the buffer to its
// end without them had its last name cut.
bool ends_within(const std::vector<wchar_t>& buffer)
{
    for (std::size_t i = 1; i < buffer.size(); ++i)
        if (buffer[i - 1] == L'\0' && buffer[i] == L'\0')
            return true;
    return false;
}

// The size the dialog asks for after FNERR_BUFFERTOOSMALL: its first two bytes,
// in characters; never less than twice the size it had.
DWORD grown_size(const std::vector<wchar_t>& buffer)
{
    const DWORD asked = static_cast<DWORD>(static_cast<unsigned short>(buffer[0]));
    return std::max<DWORD>(asked + 1, static_cast<DWORD>(buffer.size()) * 2);
}
}  // namespace

bool open_file_dialog::open(HWND owner)
{
    const std::wstring start = wide(first_path(file_name_));
    for (DWORD size = first_file_name_buffer_size;;) {
        std::vector<wchar_t> file_name(size, L'\0');
        std::copy_n(start.begin(), std::min<std::size_t>(start.size(), file_name.size() - 1), file_name.begin());

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = owner;
        dialog.lpstrFile = file_name.data();
        dialog.nMaxFile = size;
        dialog.Flags = dialog_flags;
        if (GetOpenFileNameW(&dialog)) {
            // Several files: the folder comes first, and the names begin after its end.
            const bool several_files = dialog.nFileOffset > std::wcslen(file_name.data());
            if (!several_files || ends_within(file_name)) {
                file_name_ = selection_from_dialog(from_wide({file_name.data(), file_name.size()}), several_files);
                return true;
            }
        } else if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) {
            return false;
        }
        size = grown_size(file_name);
    }
}

void select_button_clicked(open_file_dialog& 通用对话框1, main_window& window)
{
    通用对话框1.open(window.handle());
    // The setting, not the dialog's answer: a cancel after an earlier choice
    // puts that choice back.
    if (compare_text(通用对话框1.file_name(), "") == 0)
        return;
    window.set_path_text(通用对话框1.file_name());
}

Text command_line_paths()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return Text();
    std::vector<Text> paths;
    // The first is the program itself.
    for (int index = 1; index < count; ++index)
        paths.push_back(from_wide(arguments[index]));
    LocalFree(arguments);
    return join_path_list(paths);
}

Text take_dropped_paths(HDROP drop)
{
    std::vector<Text> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index)
        paths.push_back(dropped_path(drop, index));
    DragFinish(drop);
    return join_path_list(paths);
}

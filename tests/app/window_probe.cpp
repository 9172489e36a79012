// Test helper: looks at and drives the running program's window from outside.
//
//   window_probe edit-text            prints the text of the path field
//   window_probe caption              prints the window's caption
//   window_probe progress             prints the caption, the percentage label, the bar's
//                                     position and the label once more, a line each: the
//                                     window may change between two reads, and a label
//                                     read the same twice tells that the bar read between
//                                     belongs to it
//   window_probe click CAPTION        presses the window's button of that caption
//   window_probe checked CAPTION      prints 1 when the check box of that caption is ticked, else 0
//   window_probe focused              prints the caption of the control that has the focus
//   window_probe focus-edit           puts the caret into the path field
//   window_probe set-edit TEXT        puts TEXT into the path field, as a paste does
//   window_probe drop PATH...         drops the files on the window, as Explorer does
//   window_probe dialog-file-name     prints the file-name field of the open-file dialog
//   window_probe dialog-choose PATH   writes PATH into that field and presses Open
//   window_probe dialog-choose-from FILE  the same with the field text read from a UTF-8
//                                     file (more than a command line holds)
//   window_probe message-text         prints the text of the message box
//   window_probe message-title        prints the title of the message box
//   window_probe message-icon-rect    prints where the message box's icon is on the
//                                     screen: "left top width height"
//   window_probe close-dialog         cancels the dialog or closes the message box
//   window_probe close                closes the window, as its close box does
//   window_probe environment NAME     prints the variable as a program started now sees it
//   window_probe hold-open PATH SECONDS  keeps the file open, shared with nobody, as a
//                                     player holds its MP3; prints "open" once it is
//
// With several programs running, "window_probe --holding TEXT COMMAND ..." acts on
// the one whose path field holds TEXT.
//
// The dialog and message box commands wait up to ten seconds (none with a last
// argument --no-wait) for such a window of the program's thread: a dialog of
// class #32770.
//
// A drop's memory block must belong to the receiving process, so "drop" has
// drop_hook.dll (beside this program) make the block inside the program and
// post WM_DROPFILES there; the paths travel through a named file mapping.
//
// Arguments arrive as Unicode (wmain) and texts are read with the wide-character
// calls and printed as UTF-8, without a line end, whatever the system's code
// page. Exit status 1 when the window is not there, 3 when a drop did not arrive.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include "common/unicode.h"
#include "tests/app/drop_hook.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t main_window_class[] = L"VelmoraMainWindow";

std::string utf8(const std::wstring& text)
{
    return *utf8_from_utf16(std::u16string(text.begin(), text.end()), invalid_sequences::replace);
}

std::wstring wide(const std::string& text)
{
    const std::u16string utf16 = *utf16_from_utf8(text, invalid_sequences::replace);
    return std::wstring(utf16.begin(), utf16.end());
}

std::string text_of(HWND window);

// Whose path field must hold what; unset: the first main window found.
std::optional<std::string> path_field_wanted;

BOOL CALLBACK match_main_window(HWND window, LPARAM found_address)
{
    wchar_t class_name[32];
    GetClassNameW(window, class_name, 32);
    if (std::wcscmp(class_name, main_window_class) != 0
        || text_of(FindWindowExW(window, nullptr, L"EDIT", nullptr)) != *path_field_wanted)
        return TRUE;
    *reinterpret_cast<HWND*>(found_address) = window;
    return FALSE;
}

HWND main_window()
{
    for (int tries = 0; tries < 100; ++tries) {
        HWND window = nullptr;
        if (path_field_wanted)
            EnumWindows(match_main_window, reinterpret_cast<LPARAM>(&window));
        else
            window = FindWindowW(main_window_class, nullptr);
        if (window != nullptr)
            return window;
        Sleep(50);
    }
    return nullptr;
}

struct dialog_search {
    DWORD thread;
    HWND found;
};

BOOL CALLBACK match_dialog(HWND window, LPARAM search_address)
{
    auto* search = reinterpret_cast<dialog_search*>(search_address);
    wchar_t class_name[16];
    GetClassNameW(window, class_name, 16);
    if (GetWindowThreadProcessId(window, nullptr) != search->thread || std::wcscmp(class_name, L"#32770") != 0
        || !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND dialog_of(HWND main, int tries_left)
{
    dialog_search search{GetWindowThreadProcessId(main, nullptr), nullptr};
    for (; tries_left > 0 && search.found == nullptr; --tries_left) {
        EnumWindows(match_dialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr)
            Sleep(50);
    }
    return search.found;
}

// The Explorer-style dialog's file-name field: a combo box with an edit inside,
// or a plain edit in older layouts.
HWND file_name_field(HWND dialog)
{
    constexpr int file_name_combo_id = 0x47c;
    constexpr int file_name_edit_id = 0x480;
    if (HWND combo = GetDlgItem(dialog, file_name_combo_id))
        return combo;
    return GetDlgItem(dialog, file_name_edit_id);
}

constexpr int message_text_id = 0xffff;

BOOL CALLBACK match_icon(HWND control, LPARAM found_address)
{
    wchar_t class_name[16];
    GetClassNameW(control, class_name, 16);
    const auto style = GetWindowLongW(control, GWL_STYLE);
    if (std::wcscmp(class_name, L"Static") != 0 || (style & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(control))
        return TRUE;
    *reinterpret_cast<HWND*>(found_address) = control;
    return FALSE;
}

// The static control that shows a message box's icon; none when the box has no icon.
HWND icon_of(HWND dialog)
{
    HWND found = nullptr;
    EnumChildWindows(dialog, match_icon, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The percentage label: the one of the window's labels that stands above the bar.
HWND percentage_label(HWND window, HWND bar)
{
    RECT bar_place;
    GetWindowRect(bar, &bar_place);
    for (HWND label = FindWindowExW(window, nullptr, L"VelmoraLabel", nullptr); label != nullptr;
         label = FindWindowExW(window, label, L"VelmoraLabel", nullptr)) {
        RECT place;
        GetWindowRect(label, &place);
        if (place.left >= bar_place.left && place.bottom <= bar_place.top)
            return label;
    }
    return nullptr;
}

std::string file_content(const std::string& path)
{
    std::string content;
    if (std::FILE* file = _wfopen(wide(path).c_str(), L"rb")) {
        char block[4096];
        for (std::size_t read; (read = std::fread(block, 1, sizeof block, file)) > 0;)
            content.append(block, read);
        std::fclose(file);
    }
    return content;
}

// The window may change its text between the two messages: a text that filled the
// room asked for is read again with more room, so a longer new text is never cut.
std::string text_of(HWND window)
{
    std::wstring text;
    for (auto room = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 2;; room *= 2) {
        text.assign(room, L'\0');
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::wcslen(text.c_str()));
        if (text.size() + 1 < room)
            return utf8(text);
    }
}

void print(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// "left top width height" on the screen; false when there is no such control.
bool print_screen_rect(HWND control)
{
    RECT shown;
    if (control == nullptr || !GetWindowRect(control, &shown))
        return false;
    print(std::to_string(shown.left) + " " + std::to_string(shown.top) + " " + std::to_string(shown.right - shown.left)
          + " " + std::to_string(shown.bottom - shown.top));
    return true;
}

// The block Explorer hands over: a DROPFILES header, then each path in UTF-16
// ended by a zero, and one more zero at the end.
std::string drop_block(const std::vector<std::string>& paths)
{
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::string& path : paths) {
        const std::wstring name = wide(path) + L'\0';
        block.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
    }
    return block.append(sizeof(wchar_t), '\0');
}

bool drop(HWND window, const std::vector<std::string>& paths)
{
    const std::string block = drop_block(paths);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(sizeof(drop_request) + block.size()), drop_mapping_name);
    auto* request = static_cast<drop_request*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    request->size = static_cast<DWORD>(block.size());
    std::memcpy(request + 1, block.data(), block.size());

    wchar_t helper[MAX_PATH];
    GetModuleFileNameW(nullptr, helper, MAX_PATH);
    std::wcscpy(std::wcsrchr(helper, L'\\') + 1, L"drop_hook.dll");
    HMODULE hook_module = LoadLibraryW(helper);
    auto hook_procedure = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hook_module, "drop_hook")));
    HHOOK hook
        = SetWindowsHookExA(WH_GETMESSAGE, hook_procedure, hook_module, GetWindowThreadProcessId(window, nullptr));
    PostMessageA(window, RegisterWindowMessageA(drop_message_name), 0, 0);
    for (int tries = 0; tries < 200 && !request->delivered; ++tries)
        Sleep(25);
    const bool delivered = request->delivered;
    UnhookWindowsHookEx(hook);
    UnmapViewOfFile(request);
    CloseHandle(mapping);
    return delivered;
}

int probe(const std::vector<std::string>& argv)
{
    const int argc = static_cast<int>(argv.size());
    if (argc < 2)
        return 2;
    if (argv[1] == "environment" && argc == 3) {
        wchar_t value[32768];
        const DWORD length = GetEnvironmentVariableW(wide(argv[2]).c_str(), value, 32768);
        print(utf8(std::wstring(value, length < 32768 ? length : 0)));
        return length == 0 ? 1 : 0;
    }
    if (argv[1] == "hold-open" && argc == 4) {
        HANDLE file = CreateFileW(wide(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1;
        print("open");
        Sleep(static_cast<DWORD>(std::stoul(argv[3]) * 1000));
        CloseHandle(file);
        return 0;
    }
    HWND window = main_window();
    if (window == nullptr)
        return 1;
    const std::string command = argv[1];
    if (command == "edit-text") {
        print(text_of(FindWindowExW(window, nullptr, L"EDIT", nullptr)));
    } else if (command == "caption") {
        print(text_of(window));
    } else if (command == "progress") {
        HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
        HWND label = percentage_label(window, bar);
        if (bar == nullptr || label == nullptr)
            return 1;
        const std::string first_label = text_of(label);
        const auto position = SendMessageW(bar, PBM_GETPOS, 0, 0);
        print(text_of(window) + "\n" + first_label + "\n" + std::to_string(position) + "\n" + text_of(label));
    } else if (command == "focus-edit") {
        // Focus is a thread's own business; joining its input state lets us set it.
        const DWORD window_thread = GetWindowThreadProcessId(window, nullptr);
        AttachThreadInput(GetCurrentThreadId(), window_thread, TRUE);
        SetFocus(FindWindowExW(window, nullptr, L"EDIT", nullptr));
        AttachThreadInput(GetCurrentThreadId(), window_thread, FALSE);
    } else if (command == "set-edit" && argc == 3) {
        SendMessageW(FindWindowExW(window, nullptr, L"EDIT", nullptr), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(wide(argv[2]).c_str()));
    } else if (command == "close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else if (command == "click" && argc == 3) {
        HWND button = FindWindowExW(window, nullptr, L"BUTTON", wide(argv[2]).c_str());
        if (button == nullptr)
            return 1;
        // Posted: the click's handler may open a modal dialog and not return for long.
        PostMessageW(button, BM_CLICK, 0, 0);
    } else if (command == "checked" && argc == 3) {
        HWND box = FindWindowExW(window, nullptr, L"BUTTON", wide(argv[2]).c_str());
        if (box == nullptr)
            return 1;
        print(SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
    } else if (command == "focused") {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) || thread.hwndFocus == nullptr)
            return 1;
        print(text_of(thread.hwndFocus));
    } else if ((command == "dialog-choose" || command == "dialog-choose-from") && argc == 3) {
        HWND dialog = dialog_of(window, 200);
        if (dialog == nullptr)
            return 1;
        const std::string field_text = command == "dialog-choose" ? argv[2] : file_content(argv[2]);
        SendMessageW(file_name_field(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(field_text).c_str()));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    } else if (command == "dialog-file-name" || command == "message-text" || command == "message-title"
               || command == "message-icon-rect" || command == "close-dialog") {
        const bool wait = !(argc == 3 && argv[2] == "--no-wait");
        HWND dialog = dialog_of(window, wait ? 200 : 1);
        if (dialog == nullptr)
            return 1;
        if (command == "dialog-file-name")
            print(text_of(file_name_field(dialog)));
        else if (command == "message-text")
            print(text_of(GetDlgItem(dialog, message_text_id)));
        else if (command == "message-title")
            print(text_of(dialog));
        else if (command == "message-icon-rect")
            return print_screen_rect(icon_of(dialog)) ? 0 : 1;
        else
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else if (command == "drop") {
        if (!drop(window, std::vector<std::string>(argv.begin() + 2, argv.end())))
            return 3;
    } else {
        return 2;
    }
    return 0;
}

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8(argv[i]));
    if (arguments.size() > 2 && arguments[1] == "--holding") {
        path_field_wanted = arguments[2];
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    return probe(arguments);
}

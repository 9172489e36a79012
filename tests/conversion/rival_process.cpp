// Another program at work on the files a conversion uses, at moments the test
// controls. Each command prints a word once it is in place:
//
//   rival_process convert-elsewhere MP3
//       holds the partial file of MP3 exactly as a running Velmora does (the
//       program's own code), prints "holding", and lets go when its standard
//       input ends.
//   rival_process grow FILE EXTRA MP3
//       prints "watching", waits until the conversion into MP3 has begun (the
//       MP3's partial file appears), appends the bytes of EXTRA to FILE (making it
//       when missing), as a recorder still writing a voice file does, and prints
//       "appended before the encoder started" when the encoder's partial MP3 was
//       not there yet (so that conversion's end was certainly still ahead), else
//       "appended too late".
//
// Exit status 1 when the moment never came (a minute) or a file call failed.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/path_rules.h"
#include "common/unicode.h"
#include "conversion/file_operations.h"
#include "conversion/system_path.h"

namespace {
void print(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void wait_for_end_of_input()
{
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
}

int convert_elsewhere(const Text& mp3)
{
    exclusive_hold hold;
    if (hold.take(partial_file_path_for(mp3)) != hold_result::held)
        return 1;
    print("holding");
    wait_for_end_of_input();
    return 0;
}

bool wait_for(const Text& path)
{
    const ULONGLONG deadline = GetTickCount64() + 60'000;
    while (!file_exists(path)) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(1);
    }
    return true;
}

bool append(const Text& path, const ByteBlock& bytes)
{
    HANDLE file = CreateFileW(system_path(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
    CloseHandle(file);
    return whole;
}

// The partial files of the MP3's folder other than the MP3's own: the encoder's output.
bool encoder_has_started(const Text& mp3)
{
    const Text own = file_name_of(partial_file_path_for(mp3));
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileW(system_path(path_in_directory(directory_of(mp3), partial_file_pattern())).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool other = false;
    do
        other = other || !same_path(from_wide(found.cFileName), own);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return other;
}

int grow(const Text& file, const Text& extra_path, const Text& mp3)
{
    const std::optional<Text> extra = read_file_head(extra_path, static_cast<int>(file_size(extra_path)));
    if (!extra)
        return 1;
    print("watching");
    if (!wait_for(partial_file_path_for(mp3)) || !append(file, *extra))
        return 1;
    print(encoder_has_started(mp3) ? "appended too late" : "appended before the encoder started");
    return 0;
}
}  // namespace

extern "C" int wmain(int argc, wchar_t** wide_argv)
{
    std::vector<Text> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(from_wide(wide_argv[i]));
    if (argc == 3 && arguments[1] == "convert-elsewhere")
        return convert_elsewhere(arguments[2]);
    if (argc == 5 && arguments[1] == "grow")
        return grow(arguments[2], arguments[3], arguments[4]);
    return 2;
}

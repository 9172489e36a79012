#include "app/about_box.h"

#include <string>
#include <vector>

#include "conversion/conversion_messages.h"
#include "conversion/message_box.h"

namespace {
// The system keeps the low four bits of a system command, and the commands from
// 0xF000 on, for itself.
constexpr UINT about_command = 0x0010;

// The version as "major.minor.patch.tweak", from the fixed part of the program's
// own version block.
Text own_file_version()
{
    constexpr WORD version_type = 16;  // RT_VERSION
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(version_type));
    HGLOBAL loaded = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
    const auto* bytes = static_cast<const char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes == nullptr)
        return Text();
    // The version calls may write into the block they read: they get a copy.
    std::vector<char> block(bytes, bytes + SizeofResource(nullptr, resource));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &size) || size < sizeof *info)
        return Text();
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS))
        + "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}
}  // namespace

void add_about_entry(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, about_command, L"关于 Velmora…");
}

bool show_about_box_for(WPARAM system_command)
{
    if ((system_command & 0xFFF0) != about_command)
        return false;
    message_box(about_message(own_file_version(), VELMORA_LAME_VERSION), information_box_style, message_title());
    return true;
}

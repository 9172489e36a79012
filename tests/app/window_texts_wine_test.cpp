// The window's texts as a wide-character reader gets them: the same characters on
// every system, whatever its code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/main_window.h"

namespace {
std::wstring wide_text_of(HWND window)
{
    wchar_t text[256]{};
    GetWindowTextW(window, text, 256);
    return text;
}

TEST(window_texts, read_back_as_the_same_characters_on_every_system)
{
    main_window window;
    ASSERT_TRUE(window.create(GetModuleHandleW(nullptr)));
    std::set<std::wstring> texts;
    for (HWND control = GetWindow(window.handle(), GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
        texts.insert(wide_text_of(control));
    DestroyWindow(window.handle());

    for (const wchar_t* wanted : {L"选择", L"转换", L"文件：", L"进度："})
        EXPECT_TRUE(texts.count(wanted)) << "no control reads back as the expected text";
}
}  // namespace

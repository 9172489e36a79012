// The window as created: place, styles, controls, stacking order, keys and focus.
// Run once per display scale: $VELMORA_DPI names the DPI of the test's session (96
// without it), where the 96-DPI design must show exactly and the others at its scale.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/main_window.h"
#include "common/unicode.h"

namespace {
struct control_layout {
    const char* class_name;
    const char* text;
    RECT place;  // left, top, right, bottom in client coordinates, at 96 DPI
};

int session_dpi()
{
    const char* dpi = std::getenv("VELMORA_DPI");
    return dpi != nullptr ? std::atoi(dpi) : 96;
}

int at_dpi(int length, int dpi)
{
    return MulDiv(length, dpi, 96);
}

// How far a scaled length may lie from the exact scale: none at 96 DPI, where the
// design shows as it is, and a pixel or two of rounding elsewhere.
int tolerance(int dpi)
{
    return dpi == 96 ? 0 : 2;
}

// The 96-DPI window's client area: its outer size less the frame at 96 DPI.
SIZE design_client_size()
{
    RECT frame{};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                             FALSE, 0, 96);
    return SIZE{423 - (frame.right - frame.left), 141 - (frame.bottom - frame.top)};
}

testing::AssertionResult lies_near(const RECT& actual, const RECT& expected, int within)
{
    const bool close = std::abs(actual.left - expected.left) <= within && std::abs(actual.top - expected.top) <= within
        && std::abs(actual.right - expected.right) <= within && std::abs(actual.bottom - expected.bottom) <= within;
    auto result = close ? testing::AssertionSuccess() : testing::AssertionFailure();
    return result << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom << " against "
                  << expected.left << "," << expected.top << "," << expected.right << "," << expected.bottom;
}

RECT at_dpi(const RECT& design, int dpi)
{
    return RECT{at_dpi(design.left, dpi), at_dpi(design.top, dpi), at_dpi(design.right, dpi),
                at_dpi(design.bottom, dpi)};
}

// The extent of a control's caption in the control's own font: its width, and the
// height of its characters (the font's cell less its internal leading, which is
// empty above the characters).
SIZE caption_extent(HWND control)
{
    const std::wstring text = [&] {
        wchar_t buffer[256] = L"";
        GetWindowTextW(control, buffer, 256);
        return std::wstring(buffer);
    }();
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    extent.cy = metrics.tmHeight - metrics.tmInternalLeading;
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent;
}

LONG font_height(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

std::string class_of(HWND window)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    return from_wide(name);
}

// Read through the wide-character call: the texts are the same characters on a
// system of any code page.
std::string text_of(HWND window)
{
    wchar_t text[256];
    GetWindowTextW(window, text, 256);
    return from_wide(text);
}

RECT client_place(HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

HWND child_with_text(HWND parent, const char* text)
{
    return FindWindowExW(parent, nullptr, nullptr, wide(text).c_str());
}

MSG key_down(HWND target, WPARAM key)
{
    MSG message{};
    message.hwnd = target;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    return message;
}

// What a menu entry is: command, state and text.
std::tuple<UINT, UINT, std::wstring> menu_entry(HMENU menu, int position)
{
    wchar_t text[128] = L"";
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return {GetMenuItemID(menu, position), GetMenuState(menu, position, MF_BYPOSITION), text};
}

// Like the message loop, but leaves the quit request queued for the test to see.
void serve_messages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        DispatchMessageW(&message);
    }
}

void drop_quit_request()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class main_window_test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.create(GetModuleHandleA(nullptr)));
        serve_messages();
        edit = FindWindowExA(window.handle(), nullptr, "Edit", nullptr);
        select = child_with_text(window.handle(), "选择");
        convert = child_with_text(window.handle(), "转换");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(select, nullptr);
        ASSERT_NE(convert, nullptr);
        merge = child_with_text(window.handle(), "合并为一个MP3");
        ASSERT_NE(merge, nullptr);
    }
    void TearDown() override
    {
        if (!window.is_closed())
            DestroyWindow(window.handle());
        serve_messages();
        drop_quit_request();
    }

    void press(HWND target, WPARAM key, bool shift = false)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        EXPECT_TRUE(window.handle_keyboard(key_down(target, key)));
        serve_messages();
    }

    main_window window;
    HWND edit = nullptr;
    HWND select = nullptr;
    HWND convert = nullptr;
    HWND merge = nullptr;
};

TEST_F(main_window_test, is_centred_with_its_fixed_outer_size_and_styles)
{
    const int dpi = session_dpi();
    ASSERT_EQ(static_cast<int>(GetDpiForWindow(window.handle())), dpi) << "the session's display scale";
    RECT outer;
    GetWindowRect(window.handle(), &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    if (dpi == 96) {
        EXPECT_EQ(width, 423);
        EXPECT_EQ(height, 141);
    }
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    // The client area holds the layout at the scale; the frame is the system's for the DPI.
    RECT client;
    GetClientRect(window.handle(), &client);
    const SIZE design = design_client_size();
    EXPECT_NEAR(client.right, at_dpi(design.cx, dpi), tolerance(dpi));
    EXPECT_NEAR(client.bottom, at_dpi(design.cy, dpi), tolerance(dpi));
    EXPECT_EQ(text_of(window.handle()), "Velmora");
    const LONG style = GetWindowLongA(window.handle(), GWL_STYLE);
    for (LONG wanted : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_CLIPCHILDREN})
        EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    // Dropped files are taken; nothing else of the extended styles is set.
    EXPECT_EQ(GetWindowLongA(window.handle(), GWL_EXSTYLE) & ~(WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES), 0);
    EXPECT_EQ(GetWindow(window.handle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetClassLongPtrA(window.handle(), GCL_STYLE), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    EXPECT_EQ(GetClassLongPtrA(window.handle(), GCLP_HBRBACKGROUND), 0);
}

TEST_F(main_window_test, holds_the_eight_controls_in_their_places_and_stacking_order)
{
    const std::vector<control_layout> expected{
        {"VelmoraLabel", "0%", {179, 35, 232, 52}},
        {"msctls_progress32", "", {45, 52, 397, 68}},
        {"VelmoraLabel", "进度：", {6, 48, 46, 72}},
        {"Button", "转换", {330, 9, 401, 33}},
        {"Button", "选择", {254, 8, 325, 32}},
        {"Edit", "", {44, 9, 248, 33}},
        {"VelmoraLabel", "文件：", {8, 13, 48, 29}},
        {"Button", "合并为一个MP3", {45, 78, 245, 95}},
    };
    HWND control = GetWindow(window.handle(), GW_CHILD);
    for (const auto& wanted : expected) {
        ASSERT_NE(control, nullptr);
        EXPECT_STRCASEEQ(class_of(control).c_str(), wanted.class_name);
        EXPECT_EQ(text_of(control), wanted.text);
        EXPECT_TRUE(lies_near(client_place(control), at_dpi(wanted.place, session_dpi()), tolerance(session_dpi())))
            << wanted.text;
        EXPECT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control)) << wanted.text;
        control = GetWindow(control, GW_HWNDNEXT);
    }
    EXPECT_EQ(control, nullptr);
    // The percentage sits on the bar at every scale: over its frame it would cut the line.
    const RECT percentage = client_place(child_with_text(window.handle(), "0%"));
    EXPECT_EQ(percentage.bottom, client_place(FindWindowExA(window.handle(), nullptr, PROGRESS_CLASSA, nullptr)).top);
}

TEST_F(main_window_test, controls_have_the_styles_of_the_design)
{
    const LONG edit_style = GetWindowLongA(edit, GWL_STYLE);
    // The edit control takes WS_BORDER over and draws the flat line itself.
    EXPECT_EQ(edit_style & ES_AUTOHSCROLL, ES_AUTOHSCROLL);
    EXPECT_EQ(edit_style & (ES_READONLY | ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE | ES_MULTILINE), 0);
    EXPECT_EQ(GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    for (HWND button : {select, convert}) {
        const LONG style = GetWindowLongA(button, GWL_STYLE);
        EXPECT_EQ(style & 0x0F, BS_PUSHBUTTON);
        EXPECT_EQ(style & (BS_CENTER | BS_VCENTER | BS_MULTILINE), BS_CENTER | BS_VCENTER | BS_MULTILINE);
    }
    // Unchecked at every start; a click checks it, and the conversion reads it.
    EXPECT_EQ(GetWindowLongA(merge, GWL_STYLE) & 0x0F, BS_AUTOCHECKBOX);
    EXPECT_FALSE(window.merge_requested());
    SendMessageA(merge, BM_CLICK, 0, 0);
    EXPECT_TRUE(window.merge_requested());
    HWND bar = FindWindowExA(window.handle(), nullptr, PROGRESS_CLASSA, nullptr);
    EXPECT_NE(GetWindowLongA(bar, GWL_STYLE) & PBS_SMOOTH, 0);
    EXPECT_NE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_STATICEDGE, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 100);
    HWND file_label = child_with_text(window.handle(), "文件：");
    EXPECT_NE(GetWindowLongA(file_label, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);

    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(child_with_text(window.handle(), "0%"), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_EQ(font.lfHeight, at_dpi(-16, session_dpi()));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    // Wine makes its stock font for the session's DPI, so it fits at every scale here.
    EXPECT_EQ(SendMessageA(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// Measured with each control's own font: the labels hold their whole caption, the
// buttons theirs inside the face with room to spare, the check box its caption
// beside the mark.
TEST_F(main_window_test, every_caption_fits_its_control)
{
    const int dpi = session_dpi();
    for (HWND control = GetWindow(window.handle(), GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        if (GetWindowTextLengthW(control) == 0)
            continue;
        const SIZE text = caption_extent(control);
        RECT area;
        GetClientRect(control, &area);
        int room_x = 0;  // what the skin draws beside the caption
        int room_y = 0;
        if (control == select || control == convert) {
            room_x = room_y = 2 * at_dpi(4, dpi);  // frame, outline and the caption's inset on each side
        } else if (control == merge) {
            room_x = at_dpi(13 + 4, dpi);  // the mark and the gap after it
        }
        EXPECT_LE(text.cx + room_x, area.right) << text_of(control) << " at " << dpi << " DPI";
        EXPECT_LE(text.cy + room_y, area.bottom) << text_of(control) << " at " << dpi << " DPI";
    }
}

// Moved to a display of another scale (sent here: Wine has one DPI for every display).
TEST_F(main_window_test, a_new_dpi_takes_the_suggested_rectangle_and_lays_the_window_out_again)
{
    const int dpi = session_dpi();
    HWND percentage = child_with_text(window.handle(), "0%");
    HWND bar = FindWindowExA(window.handle(), nullptr, PROGRESS_CLASSA, nullptr);
    const RECT design_bar{45, 52, 397, 68};
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    // From the session's scale to another and back.
    for (int new_dpi : {dpi == 96 ? 144 : 96, dpi}) {
        const RECT suggested{100, 50, 100 + at_dpi(423, new_dpi), 50 + at_dpi(141, new_dpi)};
        SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT outer;
        GetWindowRect(window.handle(), &outer);
        EXPECT_TRUE(EqualRect(&outer, &suggested)) << new_dpi;
        EXPECT_TRUE(lies_near(client_place(bar), at_dpi(design_bar, new_dpi), tolerance(new_dpi))) << new_dpi;
        EXPECT_EQ(font_height(percentage), at_dpi(-16, new_dpi));
        EXPECT_NEAR(font_height(edit), MulDiv(stock.lfHeight, new_dpi, dpi), 1) << new_dpi;
    }
    // Back at the session's scale: the stock font again, which nothing may have deleted.
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock), static_cast<int>(sizeof stock));
}

TEST_F(main_window_test, system_menu_keeps_the_systems_entries_and_ends_with_about)
{
    HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    HMENU systems = GetSystemMenu(plain, FALSE);
    HMENU ours = GetSystemMenu(window.handle(), FALSE);
    const int count = GetMenuItemCount(systems);
    ASSERT_GT(count, 0);
    ASSERT_EQ(GetMenuItemCount(ours), count + 2);
    for (int position = 0; position < count; ++position)
        EXPECT_EQ(menu_entry(ours, position), menu_entry(systems, position)) << position;
    EXPECT_NE(GetMenuState(ours, count, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    const auto [command, state, text] = menu_entry(ours, count + 1);
    EXPECT_EQ(text, L"关于 Velmora…");
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(command & 0xF, 0u);  // the system's own bits of a system command
    EXPECT_LT(command, 0xF000u);   // below the system's own commands
    DestroyWindow(plain);
}

TEST_F(main_window_test, tab_cycles_the_focus_and_shift_tab_goes_back)
{
    EXPECT_EQ(GetFocus(), edit);
    press(edit, VK_TAB);
    EXPECT_EQ(GetFocus(), select);
    press(select, VK_TAB);
    EXPECT_EQ(GetFocus(), convert);
    press(convert, VK_TAB);
    EXPECT_EQ(GetFocus(), merge);
    press(merge, VK_TAB);
    EXPECT_EQ(GetFocus(), edit);
    press(edit, VK_TAB, true);
    EXPECT_EQ(GetFocus(), merge);
    press(merge, VK_TAB, true);
    EXPECT_EQ(GetFocus(), convert);
    EnableWindow(select, FALSE);
    press(convert, VK_TAB, true);
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(main_window_test, enter_does_nothing_and_other_keys_reach_the_control)
{
    MSG letter = key_down(edit, 'A');
    EXPECT_FALSE(window.handle_keyboard(letter));
    press(edit, VK_RETURN);
    EXPECT_FALSE(window.is_closed());
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(main_window_test, escape_in_the_edit_box_closes_the_window_and_asks_to_quit)
{
    press(edit, VK_ESCAPE);
    EXPECT_TRUE(window.is_closed());
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(main_window_test, gives_the_focus_back_to_the_control_that_had_it)
{
    press(edit, VK_TAB);
    ASSERT_EQ(GetFocus(), select);
    SendMessageA(window.handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    SendMessageA(window.handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), select);
}

TEST_F(main_window_test, switches_input_off_during_a_conversion_and_back_on_after)
{
    press(edit, VK_TAB);
    window.set_input_enabled(false);
    for (HWND control : {edit, select, convert, merge})
        EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_EQ(GetFocus(), window.handle());
    window.set_input_enabled(true);
    for (HWND control : {edit, select, convert, merge})
        EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_EQ(GetFocus(), select);
}

TEST_F(main_window_test, path_and_caption_read_back_what_was_written)
{
    const Text long_path = "E:\\" + Text(40000, 'x') + ".silk";
    window.set_path_text(long_path);
    EXPECT_EQ(window.path_text(), long_path);
    window.show_progress_caption(" 7 %");
    EXPECT_EQ(window.progress_caption(), " 7 %");
}
}  // namespace

/*
 * Builds and runs the converter's main window. create registers the class, places the window at
 * the 96-DPI size, resizes it once its monitor's DPI is known, makes fonts and icons for that DPI
 * in resources_, then creates, stacks and shows the eight controls. Messages arrive through
 * routed_window_procedure at handle_message, which dispatches clicks, drops, focus changes, the
 * about entry and DPI changes. The accessors for the path, the check box and progress end the
 * process when the window does not exist. set_input_enabled switches the four focusable controls
 * off and on. controls_in_stacking_order and places_in_stacking_order must list the controls in
 * the same order.
 */
#include "app/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "app/about_box.h"
#include "app/base_window.h"
#include "app/display_scale.h"
#include "app/visual_style.h"
#include "common/unicode.h"
#include "conversion/convert_command.h"

namespace {
constexpr wchar_t window_class_name[] = L"VelmoraMainWindow";
// Without a sizing frame or maximize box, the window keeps the size that create and dpi_changed
// give it.
constexpr DWORD window_styles = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD button_styles =
    WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
constexpr DWORD check_box_styles = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD edit_styles = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
// Also the first value of shown_caption_, so the label's text and its cache start equal.
constexpr char initial_percentage[] = "0%";
// command tells clicks apart by these ids; the check box's id is never tested, as BS_AUTOCHECKBOX
// toggles it itself.
constexpr int select_button_id = 101;
constexpr int convert_button_id = 102;
constexpr int merge_check_box_id = 103;
constexpr char merge_check_box_caption[] = "合并为一个MP3";
// Negative: a character height without internal leading; scaled keeps the sign, e.g. -24 at 144
// DPI.
constexpr int percentage_font_height = -16;

// A control's place in the 96-DPI design: left, top, width and height.
struct design_place {
    int left;
    int top;
    int width;
    int height;
};
// The percentage ends at 35+17=52, which is the bar's top, so the number sits on the bar.
constexpr design_place percentage_place{179, 35, 53, 17};
constexpr design_place bar_place{45, 52, 352, 16};
constexpr design_place progress_label_place{6, 48, 40, 24};
constexpr design_place convert_button_place{330, 9, 71, 24};
constexpr design_place select_button_place{254, 8, 71, 24};
constexpr design_place path_field_place{44, 9, 204, 24};
constexpr design_place file_label_place{8, 13, 40, 16};
constexpr design_place merge_check_box_place{45, 78, 200, 17};
// The places of the controls in their stacking order, topmost first (controls_in_stacking_order).
constexpr std::array<design_place, 8> places_in_stacking_order{
    percentage_place,     bar_place,        progress_label_place, convert_button_place,
    select_button_place, path_field_place, file_label_place,     merge_check_box_place};

// Each edge is scaled on its own: controls that touch in the design touch at every
// scale (the percentage sits on the bar, never over its frame); a size may differ
// by a pixel from the scaled design's.
RECT place(const design_place& design, UINT dpi)
{
    // At 120 DPI the percentage's bottom (52) and the bar's top (52) both become 65, while
    // bar_place gives left 56 and right 496 (397×1.25 = 496.25).
    return RECT{scaled(design.left, dpi), scaled(design.top, dpi), scaled(design.left + design.width, dpi),
                scaled(design.top + design.height, dpi)};
}

HWND create_child(HWND parent, DWORD extended_style, const wchar_t* class_name, const Text& text, DWORD styles,
                  RECT where, int id = 0)
{
    // The id travels in the HMENU slot, as child windows take it; with no create parameter these
    // controls never reach routed_window_procedure.
    return CreateWindowExW(extended_style, class_name, wide(text).c_str(), styles, where.left, where.top,
                           where.right - where.left, where.bottom - where.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

Text window_text(HWND window)
{
    std::wstring text(GetWindowTextLengthW(window), L'\0');
    // Passing size()+1 lets the call write its zero into the string's own terminator; the resize
    // keeps only the count actually copied.
    text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1));
    return from_wide(text);
}

void set_window_text(HWND window, const Text& text)
{
    SetWindowTextW(window, wide(text).c_str());
}

HFONT create_percentage_font(UINT dpi)
{
    LOGFONTW font{};
    font.lfHeight = scaled(percentage_font_height, dpi);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    return CreateFontIndirectW(&font);
}

// The DPI the stock GUI font was made for. It is an 8-point font: Windows makes it
// for 96 DPI whatever the display, Wine for the system's DPI. Whichever of the two
// gives 8 points the height nearer to the font's own is the one.
UINT stock_gui_font_dpi(const LOGFONTW& stock)
{
    const UINT system = system_dpi();
    const int height = std::abs(stock.lfHeight);
    // With a stock height of 11 and a system DPI of 144: 8 points is 11 pixels at 96 and 16 at
    // 144, so the font counts as made for 96.
    const int at_design = std::abs(height - MulDiv(8, design_dpi, 72));
    const int at_system = std::abs(height - MulDiv(8, static_cast<int>(system), 72));
    // A tie counts as 96.
    return at_system < at_design ? system : design_dpi;
}

// The stock GUI font itself where it fits the DPI, else a copy of it made for that DPI
// (the copy belongs to the caller).
HFONT gui_font_for(UINT dpi)
{
    auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW font{};
    GetObjectW(stock, sizeof font, &font);
    const UINT made_for = stock_gui_font_dpi(font);
    // Handed out as is; dpi_resources::release recognises it and does not delete it.
    if (made_for == dpi)
        return stock;
    // Example: height -11 made for 96 becomes -22 at 192 DPI.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(made_for));
    return CreateFontIndirectW(&font);
}

// The bar takes a 32-bit value but only ever shows 0...100.
int limited_progress_position(std::int32_t position)
{
    // 150 shows as 100, -5 as 0.
    return std::clamp(std::clamp(position, 0, 32767), 0, 100);
}

bool is_usable_focus_target(HWND control)
{
    // The labels and the bar have no WS_TABSTOP, so neither focus_received nor move_focus ever
    // lands on them.
    return IsWindowVisible(control) && IsWindowEnabled(control)
        && (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0;
}
}  // namespace

// The created event: raised once the window and its controls exist, before it is shown.
void main_window_created() { set_visual_style(2); }

[[noreturn]] void fatal_window_error(const Text& text)
{
    // Task-modal with no owner, so it can show before the window exists; the exit code is -1 as a
    // UINT.
    MessageBoxW(nullptr, wide(text).c_str(), L"Velmora", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    ExitProcess(static_cast<UINT>(-1));
}

// The percentage is red on a filled background, the progress caption is black and filled, and the
// file caption is black over the parent's paint.
main_window::main_window()
    : 标签2({RGB(255, 0, 0), true}), 标签1({RGB(0, 0, 0), true}), 透明标签1({RGB(0, 0, 0), false})
{
}

main_window::~main_window()
{
    // Destroying first means no control still holds the fonts when release deletes them.
    if (window_ != nullptr)
        DestroyWindow(window_);
    resources_.release();
}

bool main_window::create(HINSTANCE instance)
{
    WNDCLASSEXW window_class{};
    if (!GetClassInfoExW(instance, window_class_name, &window_class)) {
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        window_class.lpfnWndProc = routed_window_procedure<main_window>;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
        window_class.lpszClassName = window_class_name;
        RegisterClassExW(&window_class);
    }
    // The monitor's DPI is unknown until the window exists, so it is first centred at the 96-DPI
    // size.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2;
    // this travels in lpCreateParams, and routed_window_procedure sets window_ during WM_NCCREATE;
    // that is why window_ is tested, not the return value.
    CreateWindowExW(0, window_class_name, L"Velmora", window_styles, left, top, outer_width, outer_height,
                    nullptr, nullptr, instance, this);
    if (window_ == nullptr)
        return false;
    // Only now is the monitor known, and with it the DPI.
    dpi_ = window_dpi(window_);
    const SIZE outer = outer_size(dpi_);
    const int centred_left = (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
    const int centred_top = (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
    RECT created;
    GetWindowRect(window_, &created);
    // Moved only when the DPI changed the size or centre; no repaint, as it is still hidden.
    if (created.left != centred_left || created.top != centred_top || created.right - created.left != outer.cx
        || created.bottom - created.top != outer.cy)
        MoveWindow(window_, centred_left, centred_top, outer.cx, outer.cy, FALSE);

    // Must come before create_controls, which hands the fonts in resources_ to the labels.
    take_dpi_resources();

    if (!create_controls())
        return false;
    DragAcceptFiles(window_, TRUE);
    add_about_entry(window_);
    raise_created_event();
    ShowWindow(window_, SW_SHOW);
    SetFocus(window_);
    return true;
}

bool main_window::create_controls()
{
    // Registers the progress bar's class, which PROGRESS_CLASSW needs below.
    INITCOMMONCONTROLSEX common_controls{sizeof common_controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&common_controls);

    shown_caption_ = initial_percentage;
    标签2.create(window_, initial_percentage, place(percentage_place, dpi_), 0, resources_.percentage_font);
    进度条1 = create_child(window_, WS_EX_STATICEDGE, PROGRESS_CLASSW, "", WS_CHILD | WS_CLIPSIBLINGS | PBS_SMOOTH,
                          place(bar_place, dpi_));
    标签1.create(window_, "进度：", place(progress_label_place, dpi_), 0, resources_.gui_font);
    按钮_选择歌曲1 = create_child(window_, 0, L"BUTTON", "转换", button_styles, place(convert_button_place, dpi_),
                               convert_button_id);
    按钮_选择歌曲 = create_child(window_, 0, L"BUTTON", "选择", button_styles, place(select_button_place, dpi_),
                              select_button_id);
    编辑框2 = create_child(window_, 0, L"EDIT", "", edit_styles, place(path_field_place, dpi_));
    透明标签1.create(window_, "文件：", place(file_label_place, dpi_), WS_EX_TRANSPARENT, resources_.gui_font);
    // Unchecked at every start: nothing is stored between runs.
    选择框_合并 = create_child(window_, 0, L"BUTTON", merge_check_box_caption, check_box_styles,
                              place(merge_check_box_place, dpi_), merge_check_box_id);

    const auto stacking_order = controls_in_stacking_order();
    // Any control that failed to appear fails the whole start.
    if (std::ranges::find(stacking_order, nullptr) != stacking_order.end())
        return false;
    // Matches limited_progress_position's 0...100.
    SendMessageW(进度条1, PBM_SETRANGE32, 0, 100);
    // Zero raises the default text limit, so a long ";"-joined batch fits.
    SendMessageW(编辑框2, EM_LIMITTEXT, 0, 0);
    set_control_fonts(FALSE);
    // Each control goes below all those before it, so the first in the list ends on top and the
    // percentage stays over the bar.
    for (HWND control : stacking_order)
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (HWND control : stacking_order)
        ShowWindow(control, SW_SHOWNA);
    return true;
}

SIZE main_window::outer_size(UINT dpi) const
{
    // The client area of the design is what the 96-DPI outer size leaves inside the frame.
    const RECT frame_at_design = outer_for_client(RECT{}, window_styles, 0, design_dpi);
    // The design's client size is the outer size minus the 96-DPI frame; that client is then
    // scaled and framed again at dpi.
    const int client_width = outer_width - (frame_at_design.right - frame_at_design.left);
    const int client_height = outer_height - (frame_at_design.bottom - frame_at_design.top);
    const RECT outer =
        outer_for_client(RECT{0, 0, scaled(client_width, dpi), scaled(client_height, dpi)}, window_styles, 0, dpi);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

dpi_resources dpi_resources::made_for(HWND window, UINT dpi)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    auto icon_of_size = [&](int width_metric, int height_metric) {
        return static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON,
                                             system_metric_for_dpi(width_metric, dpi),
                                             system_metric_for_dpi(height_metric, dpi), 0));
    };
    // Both icons come from the "DEFAULT_ICON" resource at the sizes the system uses for that DPI.
    return dpi_resources{gui_font_for(dpi), create_percentage_font(dpi), icon_of_size(SM_CXICON, SM_CYICON),
                         icon_of_size(SM_CXSMICON, SM_CYSMICON)};
}

void dpi_resources::release() const
{
    if (gui_font != GetStockObject(DEFAULT_GUI_FONT))
        DeleteObject(gui_font);
    DeleteObject(percentage_font);
    DestroyIcon(big_icon);
    DestroyIcon(small_icon);
}

void main_window::take_dpi_resources()
{
    // Overwrites resources_ without releasing them: dpi_changed keeps the old set in previous, and
    // the destructor releases the last set.
    resources_ = dpi_resources::made_for(window_, dpi_);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(resources_.big_icon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(resources_.small_icon));
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(resources_.gui_font), FALSE);
}

std::array<HWND, 8> main_window::controls_in_stacking_order() const
{
    return {标签2.handle(), 进度条1, 标签1.handle(), 按钮_选择歌曲1, 按钮_选择歌曲, 编辑框2, 透明标签1.handle(), 选择框_合并};
}

void main_window::set_control_fonts(BOOL redraw)
{
    // Only the percentage label gets the bold font.
    for (HWND control : controls_in_stacking_order())
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(control == 标签2.handle() ? resources_.percentage_font : resources_.gui_font), redraw);
}

// Moved to a display of another scale: the system suggests the new outer rectangle,
// and everything of the design is made again at the new DPI.
LRESULT main_window::dpi_changed(WPARAM wparam, LPARAM lparam)
{
    // The old fonts stay alive until every control has the new ones.
    const dpi_resources previous = resources_;
    // The high word of WM_DPICHANGED's wparam is the new vertical DPI.
    dpi_ = HIWORD(wparam);
    take_dpi_resources();
    set_control_fonts(FALSE);
    const auto controls = controls_in_stacking_order();
    // Index i of both arrays is the same control, so the two lists must stay in step.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const RECT at = place(places_in_stacking_order[i], dpi_);
        SetWindowPos(controls[i], nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const auto* suggested = reinterpret_cast<const RECT*>(lparam);
    // Takes the system's suggested rectangle rather than outer_size, so the window stays where the
    // system put it on the new display.
    SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The fonts were set without redrawing; this repaints the frame, the background and every
    // control once.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    // Only now does no control hold them any more.
    previous.release();
    return 0;
}

void main_window::raise_created_event()
{
    main_window_created();
}

LRESULT main_window::handle_message(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Other system commands fall through to the default procedure.
    if (message == WM_SYSCOMMAND && show_about_box_for(wparam))
        return 0;
    switch (message) {
    case WM_COMMAND:
        return command(wparam, lparam);
    case WM_ERASEBKGND:
        return erase_background(reinterpret_cast<HDC>(wparam));
    case WM_ACTIVATE:
        activation_changed(wparam);
        return 0;
    case WM_SETFOCUS:
        focus_received();
        return 0;
    case WM_KEYDOWN:
        // Reaches the window itself only while a conversion holds the focus here.
        if (wparam == VK_ESCAPE)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        // Destroying leads to WM_DESTROY, which ends the message loop in WinMain.
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_DROPFILES:
        // The drop is handed over whole; files_dropped finishes it.
        files_dropped(reinterpret_cast<HDROP>(wparam));
        return 0;
    case WM_DPICHANGED:
        return dpi_changed(wparam, lparam);
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

LRESULT main_window::command(WPARAM wparam, LPARAM)
{
    // Only button clicks count; the check box is read through merge_requested.
    if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == select_button_id)
            select_button_clicked();
        else if (LOWORD(wparam) == convert_button_id)
            convert_button_clicked();
    }
    return 0;
}

LRESULT main_window::erase_background(HDC dc)
{
    RECT area;
    GetClientRect(window_, &area);
    // Returning 1 tells the system the background is done; the labels without a fill show this
    // colour.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

void main_window::activation_changed(WPARAM wparam)
{
    // The focused child is remembered on deactivation; on activation, a nonzero high word means
    // minimized, and then focus is left alone.
    if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus))
            remembered_focus_ = focus;
    } else if (!HIWORD(wparam)) {
        focus_received();
    }
}

void main_window::focus_received()
{
    // While input is off the focus stays on the window itself, so Esc still arrives.
    if (!input_enabled_)
        return;
    // The remembered control is used only if it can still take focus; otherwise the first usable
    // one in focus_order gets it.
    HWND target = remembered_focus_ != nullptr && is_usable_focus_target(remembered_focus_)
        ? remembered_focus_
        : first_focusable_control();
    if (target != nullptr)
        SetFocus(target);
}

std::array<HWND, 4> main_window::focus_order() const
{
    return {编辑框2, 按钮_选择歌曲, 按钮_选择歌曲1, 选择框_合并};
}

HWND main_window::first_focusable_control() const
{
    for (HWND control : focus_order())
        if (is_usable_focus_target(control))
            return control;
    return nullptr;
}

void main_window::move_focus(int step)
{
    const auto order = focus_order();
    const int count = static_cast<int>(order.size());
    const auto current = std::ranges::find(order, GetFocus());
    // With focus outside the list, step 1 starts at -1 and tries index 0 first; step -1 starts at
    // 0 and tries index 3 first.
    int index = current == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(current - order.begin());
    for (int tried = 0; tried < count; ++tried) {
        // Wraps around: from index 3 with step 1, (3+1+4)%4 is 0.
        index = (index + step + count) % count;
        if (is_usable_focus_target(order[index])) {
            SetFocus(order[index]);
            return;
        }
    }
}

bool main_window::handle_keyboard(const MSG& message)
{
    // Only key presses meant for this window or its children are looked at; everything else goes
    // on to TranslateMessage.
    if (message.message != WM_KEYDOWN || window_ == nullptr
        || (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    switch (message.wParam) {
    case VK_TAB:
        // A negative GetKeyState means Shift is held, so Shift+Tab moves backwards.
        move_focus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return true;
    case VK_ESCAPE:
        // Sent rather than posted, so the window is destroyed before the loop goes on.
        SendMessageW(window_, WM_CLOSE, 0, 0);
        return true;
    case VK_RETURN:
        // Swallowed, so Enter reaches no control.
        return true;
    default:
        return false;
    }
}

void main_window::require_loaded() const
{
    // Ends the process; callers need not check for a missing window.
    if (window_ == nullptr)
        fatal_window_error("窗口未载入，程序将结束。");
}

Text main_window::path_text() const
{
    require_loaded();
    return window_text(编辑框2);
}

bool main_window::merge_requested() const
{
    require_loaded();
    return SendMessageW(选择框_合并, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void main_window::set_path_text(const Text& path)
{
    require_loaded();
    set_window_text(编辑框2, path);
}

void main_window::show_progress_position(std::int32_t position)
{
    require_loaded();
    // A tool repeats its figure many times; repainting the same one costs for nothing.
    const int shown = limited_progress_position(position);
    if (shown != shown_position_)
        SendMessageW(进度条1, PBM_SETPOS, shown, 0);
    shown_position_ = shown;
}

void main_window::show_progress_caption(const Text& caption)
{
    require_loaded();
    // Equal captions skip the label's repaint.
    if (caption != shown_caption_)
        set_window_text(标签2.handle(), caption);
    shown_caption_ = caption;
}

std::int32_t main_window::progress_position() const
{
    require_loaded();
    // The bar's own position, always within 0...100.
    return static_cast<std::int32_t>(SendMessageW(进度条1, PBM_GETPOS, 0, 0));
}

Text main_window::progress_caption() const
{
    require_loaded();
    return window_text(标签2.handle());
}

void main_window::set_input_enabled(bool enabled)
{
    // Unlike the accessors, this is silently ignored when the window does not exist.
    if (window_ == nullptr)
        return;
    input_enabled_ = enabled;
    // Remembered so that focus_received can put the focus back once input is enabled again.
    if (!enabled && IsChild(window_, GetFocus())) {
        remembered_focus_ = GetFocus();
        // Keys still reach the window, so Esc closes it while the controls are off.
        SetFocus(window_);
    }
    // Only the path field, both buttons and the check box; the labels and the bar stay as they
    // are.
    for (HWND control : focus_order())
        EnableWindow(control, enabled);
    // Inactive, the focus comes back through WM_ACTIVATE instead.
    if (enabled && GetActiveWindow() == window_)
        focus_received();
}

void main_window::show_window_caption(const Text& caption)
{
    require_loaded();
    set_window_text(window_, caption);
}

void main_window::select_button_clicked()
{
    ::select_button_clicked(通用对话框1, *this);
}

// Like a choice in the dialog; refused while a conversion runs, like the buttons.
void main_window::files_dropped(HDROP drop)
{
    // Taken first, even when refused, so the drop is always finished.
    const Text paths = take_dropped_paths(drop);
    if (input_enabled_ && !paths.empty())
        set_path_text(paths);
}

void main_window::convert_button_clicked()
{
    ::convert_button_clicked(*this);
}

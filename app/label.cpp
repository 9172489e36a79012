/*
 * A child window class whose text is drawn by paint with the colour and background that
 * label_style fixes. create registers the class if needed and passes this through CreateWindowExW,
 * so routed_window_procedure ties the HWND to the object. handle_message then serves paint, text,
 * font and hit-test messages; the font stays the caller's and is never deleted here.
 */
#include "app/label.h"

#include "app/base_window.h"
#include "common/unicode.h"

#include <string>

namespace {
constexpr wchar_t label_class_name[] = L"VelmoraLabel";
}

void label_control::register_class(HINSTANCE instance)
{
    WNDCLASSEXW window_class{};
    // Registers only once per instance; later labels reuse the class.
    if (GetClassInfoExW(instance, label_class_name, &window_class))
        return;
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = routed_window_procedure<label_control>;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.lpszClassName = label_class_name;
    RegisterClassExW(&window_class);
}

bool label_control::create(HWND parent, const Text& text, RECT place, DWORD extended_style, HFONT font)
{
    // Set before creation, so a WM_GETFONT during CreateWindowExW already answers with it.
    font_ = font;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    register_class(instance);
    window_ = CreateWindowExW(extended_style, label_class_name, wide(text).c_str(), WS_CHILD | WS_CLIPSIBLINGS,
                              place.left, place.top, place.right - place.left, place.bottom - place.top,
                              parent, nullptr, instance, this);
    return window_ != nullptr;
}

LRESULT label_control::handle_message(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting covers it, or leaves it to the parent
    case WM_SETTEXT:
        return caption_changed(wparam, lparam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wparam);
        // The low word of lparam is WM_SETFONT's redraw flag.
        if (LOWORD(lparam) != 0)
            InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_NCHITTEST:
        // Clicks and hovering pass through to the window beneath, as for a static caption.
        return HTTRANSPARENT;
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

LRESULT label_control::caption_changed(WPARAM wparam, LPARAM lparam)
{
    // The default procedure stores the text; the label then repaints it itself.
    LRESULT result = DefWindowProcW(window_, WM_SETTEXT, wparam, lparam);
    InvalidateRect(window_, nullptr, FALSE);
    return result;
}

void label_control::paint()
{
    PAINTSTRUCT paint_info;
    HDC dc = BeginPaint(window_, &paint_info);
    RECT area;
    GetClientRect(window_, &area);
    if (style_.fills_background)
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    // The extra character holds the terminator; length is what was actually copied.
    std::wstring caption(GetWindowTextLengthW(window_) + 1, L'\0');
    int length = GetWindowTextW(window_, caption.data(), static_cast<int>(caption.size()));
    HGDIOBJ previous_font = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, style_.text_colour);
    // The clip region, not DrawTextW, keeps the text inside the label, which is why DT_NOCLIP is
    // safe to pass.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    DrawTextW(dc, caption.data(), length, &area, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    SelectObject(dc, previous_font);
    EndPaint(window_, &paint_info);
}

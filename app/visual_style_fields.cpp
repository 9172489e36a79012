// The looks of the input fields: edit boxes, combo boxes with their drop-down lists,
// and up-down controls.

#include "app/visual_style_drawing.h"

#include <commctrl.h>

#include <algorithm>

namespace visual_style {

namespace {

// outer is the one-line border; inner is the ring just inside it, in the field's background
// colour.
struct FieldColours {
    COLORREF outer;
    COLORREF inner;
};

FieldColours field_colours(const DrawingState& state, const Palette& palette)
{
    const COLORREF button_face = GetSysColor(COLOR_BTNFACE);
    // A disabled field gets an outer border 32 darker than the button face. Disabled and read-only
    // fields get a button-face inner ring; editable fields get the window colour.
    return FieldColours{state.disabled ? darkened(button_face, 32) : palette.field_frame,
                        state.disabled || state.read_only ? button_face : GetSysColor(COLOR_WINDOW)};
}

COLORREF arrow_colour(const DrawingState& state, const Palette& palette)
{
    // Only a disabled state greys the arrow; hover and press do not change its colour.
    return state.disabled ? GetSysColor(COLOR_GRAYTEXT) : palette.button_outline;
}

// How far the client area lies inside the window's own edge.
LONG border_width(HWND control)
{
    RECT window;
    GetWindowRect(control, &window);
    POINT client_origin{0, 0};
    ClientToScreen(control, &client_origin);
    // For example, a window whose left edge is at 100 and whose client origin is at 102 on screen
    // gives 2.
    return client_origin.x - window.left;
}

}  // namespace

bool edit_has_frame(HWND edit)
{
    const auto style = GetWindowLongPtrW(edit, GWL_STYLE);
    const auto extended_style = GetWindowLongPtrW(edit, GWL_EXSTYLE);
    if ((style & WS_BORDER) != 0 || (extended_style & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) != 0)
        return true;
    // Some systems draw the border of a WS_BORDER edit box inside its client area
    // and drop the style bit; its formatting rectangle then starts beyond the margin.
    RECT formatting{};
    // LOWORD of the margins is the left margin. A formatting rectangle that starts at 3 with a
    // left margin of 1 counts as framed.
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    const auto margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
    return formatting.left > LOWORD(margins);
}

void paint_field_frame(HWND control, const DrawingState& state, const Palette& palette, bool with_inner_frame)
{
    RECT area;
    // Window coordinates are shifted to 0,0 because the window DC's origin is the window's
    // top-left corner. This lets the frame cover the non-client border.
    GetWindowRect(control, &area);
    OffsetRect(&area, -area.left, -area.top);
    HDC dc = GetWindowDC(control);
    const FieldColours colours = field_colours(state, palette);
    const LONG line = scale_of(control).line();
    frame(dc, area, colours.outer, line);
    if (with_inner_frame) {
        // A wider border (a three-dimensional edge) is covered in the inner colour too.
        const LONG inner_width = std::max<LONG>(line, border_width(control) - line);
        InflateRect(&area, -line, -line);
        frame(dc, area, colours.inner, inner_width);
    }
    // Releases the DC obtained from GetWindowDC above.
    ReleaseDC(control, dc);
}

void paint_combo_overlay(HDC dc, HWND combo, const DrawingState& state, const Palette& palette)
{
    RECT area;
    GetClientRect(combo, &area);
    const FieldColours colours = field_colours(state, palette);
    const Scale scale = scale_of(combo);
    // The outer and inner frames are drawn inside the client area, one line each.
    frame(dc, area, colours.outer, scale.line());
    InflateRect(&area, -scale.line(), -scale.line());
    frame(dc, area, colours.inner, scale.line());
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // A failed query or an empty button rectangle leaves the combo box with its frames only.
    if (!GetComboBoxInfo(combo, &info) || info.rcButton.right <= info.rcButton.left)
        return;
    paint_small_face(dc, info.rcButton, face_look(state), palette, scale);
    draw_arrow(dc, info.rcButton, ArrowDirection::down, arrow_colour(state, palette), scale);
}

void paint_up_down(HDC dc, const RECT& area, HWND control, const DrawingState& state, const Palette& palette)
{
    fill(dc, area, GetSysColor(COLOR_BTNFACE));
    const bool horizontal = (GetWindowLongPtrW(control, GWL_STYLE) & UDS_HORZ) != 0;
    RECT first = area;
    RECT second = area;
    // UDS_HORZ splits the control into left and right halves; otherwise it splits into top and
    // bottom halves.
    if (horizontal)
        first.right = second.left = (area.left + area.right) / 2;
    else
        first.bottom = second.top = (area.top + area.bottom) / 2;
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(control, &cursor);
    // A half looks pressed only while this control holds the mouse capture and the left button is
    // down.
    const bool button_held = GetCapture() == control && GetKeyState(VK_LBUTTON) < 0;
    const Scale scale = scale_of(control);
    auto paint_half = [&](const RECT& half, ArrowDirection direction) {
        DrawingState part = state;
        // Only the half under the cursor is hot, and only if the whole control is.
        part.mouse_over = state.mouse_over && PtInRect(&half, cursor);
        part.pressed = part.mouse_over && button_held;
        paint_small_face(dc, half, face_look(part), palette, scale);
        // The arrow colour comes from the whole control's state, not from the half's.
        draw_arrow(dc, half, direction, arrow_colour(state, palette), scale);
    };
    paint_half(first, horizontal ? ArrowDirection::left : ArrowDirection::up);
    paint_half(second, horizontal ? ArrowDirection::right : ArrowDirection::down);
}

}  // namespace visual_style

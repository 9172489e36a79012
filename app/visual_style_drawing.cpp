// Colours and drawing primitives shared by the painters of the visual-style layer.

#include "app/visual_style_drawing.h"

#include <algorithm>
#include <array>
#include <string>

namespace visual_style {

namespace {

// The two end colours of a vertical gradient, in the order fill_vertical_gradient takes them.
struct Gradient {
    COLORREF top;
    COLORREF bottom;
};

// Moves an 8-bit channel into the high byte of the 16-bit range TRIVERTEX expects: 255 becomes
// 0xFF00, and 0 stays 0.
COLOR16 channel16(BYTE channel)
{
    return static_cast<COLOR16>(channel << 8);
}

// The alpha member is left at 0.
TRIVERTEX vertex(LONG x, LONG y, COLORREF colour)
{
    return TRIVERTEX{x, y, channel16(GetRValue(colour)), channel16(GetGValue(colour)), channel16(GetBValue(colour)), 0};
}

// A weighted average in whole percent, truncated. For example, from 200 and to 100 at 30 gives
// (200*70 + 100*30)/100 = 170.
BYTE mixed_channel(BYTE from, BYTE to, int percent_of_to)
{
    return static_cast<BYTE>((from * (100 - percent_of_to) + to * percent_of_to) / 100);
}

// A higher blend percentage brings a colour closer to white. The hot look lightens the bottom to
// 70%. The pressed look starts darker at the top (30%) and ends lighter at the bottom (80%), which
// reverses the usual light-to-dark run. The disabled look is a flat button-face fill.
Gradient small_face_gradient(FaceLook look, const Palette& palette)
{
    const COLORREF white = RGB(255, 255, 255);
    switch (look) {
    case FaceLook::hot:
        return {white, blended(palette.field_frame, white, 70)};
    case FaceLook::pressed:
        return {blended(palette.field_frame, white, 30), blended(palette.field_frame, white, 80)};
    case FaceLook::disabled:
        return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)};
    case FaceLook::normal:
        break;
    }
    // The normal look leaves the switch and lands here: white at the top, fading to a 45% white
    // mix of the field frame.
    return {white, blended(palette.field_frame, white, 45)};
}

// A control with no font of its own answers WM_GETFONT with null. The stock system font then
// stands in, so SelectObject always receives a real font.
HFONT control_font(HWND control)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// DrawText centres only single lines vertically; wrapped captions are measured first.
RECT caption_place(HDC dc, const std::wstring& text, RECT area, UINT format)
{
    // DrawText centres or bottom-aligns single-line text by itself, so the area passes through
    // unchanged.
    if ((format & DT_SINGLELINE) != 0)
        return area;
    RECT measured = area;
    // With DT_CALCRECT, DrawText only measures: it sets measured to the wrapped text's height and
    // draws nothing.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    // Take an area 40 high holding text 26 high: spare is 14, so DT_VCENTER moves the top down by
    // 7 and DT_BOTTOM by 14. When the text is taller than the area, spare is negative and the top
    // moves up.
    const LONG spare = (area.bottom - area.top) - (measured.bottom - measured.top);
    if ((format & DT_VCENTER) != 0)
        area.top += spare / 2;
    else if ((format & DT_BOTTOM) != 0)
        area.top += spare;
    return area;
}

}  // namespace

std::wstring window_text(HWND control)
{
    // The buffer starts at the reported length. The length passed in is one more, because
    // std::wstring keeps room for a terminator past size().
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)), L'\0');
    // GetWindowTextW may copy fewer characters than were reported, so the text is cut to the count
    // it returns.
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()) + 1)));
    return text;
}

Palette palette_of(std::int32_t scheme)
{
    constexpr std::array palettes{
        Palette{RGB(123, 158, 189), RGB(0, 60, 115), RGB(105, 130, 238), RGB(206, 231, 255)},
        Palette{RGB(164, 185, 127), RGB(55, 98, 6), RGB(143, 172, 85), RGB(207, 224, 165)},
        Palette{RGB(198, 197, 215), RGB(0, 60, 116), RGB(105, 130, 238), RGB(206, 231, 255)},
    };
    // Scheme 1 selects the first palette and scheme 3 the third. Every other value, including 0
    // and negatives, selects the second.
    const size_t index = scheme == 1 ? 0 : scheme == 3 ? 2 : 1;
    return palettes[index];
}

COLORREF darkened(COLORREF colour, int amount)
{
    // Each channel drops by amount and stops at 0. For example, (40, 200, 10) darkened by 32 gives
    // (8, 168, 0).
    auto channel = [amount](BYTE value) { return static_cast<BYTE>(std::max(0, value - amount)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

COLORREF blended(COLORREF from, COLORREF to, int percent_of_to)
{
    // At 0 the result is from, and at 100 it is to.
    return RGB(mixed_channel(GetRValue(from), GetRValue(to), percent_of_to),
               mixed_channel(GetGValue(from), GetGValue(to), percent_of_to),
               mixed_channel(GetBValue(from), GetBValue(to), percent_of_to));
}

void fill(HDC dc, const RECT& area, COLORREF colour)
{
    // The stock DC brush lets fill paint without creating or deleting a brush. The previous DC
    // brush colour is put back, so callers find the DC as it was.
    const COLORREF previous = SetDCBrushColor(dc, colour);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previous);
}

Scale scale_of(HWND control)
{
    return Scale{window_dpi(control)};
}

void frame(HDC dc, const RECT& area, COLORREF colour, int thickness)
{
    // Four bars, each thickness wide, run along the inside of the area's edges. Two bars of the
    // same colour overlap at each corner.
    fill(dc, RECT{area.left, area.top, area.right, area.top + thickness}, colour);
    fill(dc, RECT{area.left, area.bottom - thickness, area.right, area.bottom}, colour);
    fill(dc, RECT{area.left, area.top, area.left + thickness, area.bottom}, colour);
    fill(dc, RECT{area.right - thickness, area.top, area.right, area.bottom}, colour);
}

void draw_focus_rectangle(HDC dc, RECT area, const Scale& scale)
{
    // The system's focus rectangle is one pixel wide; nested ones make it as wide as a line.
    for (int ring = 0; ring < scale.line() && area.right > area.left && area.bottom > area.top; ++ring) {
        // Each pass draws one ring and then shrinks the area by a pixel per side, so scale.line()
        // passes give a border that many pixels deep. The loop condition ends early once the area
        // is empty.
        DrawFocusRect(dc, &area);
        InflateRect(&area, -1, -1);
    }
}

void fill_vertical_gradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom)
{
    // An empty or inverted area returns before GradientFill is called.
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    std::array vertices{vertex(area.left, area.top, top), vertex(area.right, area.bottom, bottom)};
    // Vertices 0 and 1 are the upper-left and lower-right corners, and V mode shades from the top
    // colour to the bottom colour.
    GRADIENT_RECT rectangle{0, 1};
    GradientFill(dc, vertices.data(), static_cast<ULONG>(vertices.size()), &rectangle, 1, GRADIENT_FILL_RECT_V);
}

FaceLook face_look(const DrawingState& state)
{
    // Disabled outranks pressed, and pressed outranks hover.
    if (state.disabled)
        return FaceLook::disabled;
    if (state.pressed)
        return FaceLook::pressed;
    return state.mouse_over ? FaceLook::hot : FaceLook::normal;
}

void paint_small_face(HDC dc, const RECT& area, FaceLook look, const Palette& palette, const Scale& scale)
{
    const Gradient gradient = small_face_gradient(look, palette);
    fill_vertical_gradient(dc, area, gradient.top, gradient.bottom);
    const COLORREF outline =
        look == FaceLook::disabled ? darkened(GetSysColor(COLOR_BTNFACE), 32) : palette.field_frame;
    frame(dc, area, outline, scale.line());
}

void draw_arrow(HDC dc, const RECT& area, ArrowDirection direction, COLORREF colour, const Scale& scale)
{
    // Both arrow axes are measured from the centre of the area, rounded down.
    const LONG centre_x = (area.left + area.right) / 2;
    const LONG centre_y = (area.top + area.bottom) / 2;
    // A solid triangle of four rows (or columns), widest at its base; at 96 DPI a
    // row is one pixel deep and reaches three pixels either side of the centre.
    const LONG row = scale.line();
    for (LONG step = 0; step < 4; ++step) {
        // At 96 DPI with a line of 1, a down arrow's first row (step 0, half 3, offset -2) spans x
        // from centre-3 to centre+4, which is seven pixels. Its last row (step 3, half 0, offset
        // 1) is the single pixel at centre+1. The extra + row keeps each row centred on the centre
        // pixel.
        const LONG half = scale(3 - step);
        const LONG offset = scale(-2) + step * row;  // from the centre, where this row starts
        switch (direction) {
        case ArrowDirection::down:
            fill(dc, RECT{centre_x - half, centre_y + offset, centre_x + half + row, centre_y + offset + row}, colour);
            break;
        case ArrowDirection::up:
            // Up and left reuse the same offsets, mirrored to the other side of the centre.
            fill(dc, RECT{centre_x - half, centre_y - offset - row, centre_x + half + row, centre_y - offset}, colour);
            break;
        case ArrowDirection::right:
            fill(dc, RECT{centre_x + offset, centre_y - half, centre_x + offset + row, centre_y + half + row}, colour);
            break;
        case ArrowDirection::left:
            fill(dc, RECT{centre_x - offset - row, centre_y - half, centre_x - offset, centre_y + half + row}, colour);
            break;
        }
    }
}

HBRUSH parent_background(HWND control, HDC dc)
{
    HWND parent = GetParent(control);
    // The control is treated as a static, so the parent, or the control itself when it has no
    // parent, returns its brush. The parent's handler may also set the text colour on dc.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent != nullptr ? parent : control, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(control)));
    // A null answer means no custom colour, so the button face brush and button text colour are
    // used.
    if (brush != nullptr)
        return brush;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    return GetSysColorBrush(COLOR_BTNFACE);
}

bool shows_focus_cues(HWND control)
{
    // When UISF_HIDEFOCUS is set, focus rectangles stay hidden until the user works with the
    // keyboard.
    return (SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void draw_caption(HDC dc, HWND control, RECT area, UINT format, COLORREF colour)
{
    const std::wstring text = window_text(control);
    // An empty caption returns before the dc is changed.
    if (text.empty())
        return;
    // DT_HIDEPREFIX hides the & underlines when access-key cues are hidden.
    if ((SendMessageW(control, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0)
        format |= DT_HIDEPREFIX;
    // The font, background mode and text colour are restored in reverse order after drawing. The
    // control's font must already be selected when caption_place measures the text.
    HGDIOBJ previous_font = SelectObject(dc, control_font(control));
    const int previous_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previous_colour = SetTextColor(dc, colour);
    RECT place = caption_place(dc, text, area, format);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place, format);
    SetTextColor(dc, previous_colour);
    SetBkMode(dc, previous_mode);
    SelectObject(dc, previous_font);
}

void copy_to_screen_except_children(HDC screen, HDC buffer, HWND control, const RECT& area)
{
    // A control without WS_CLIPCHILDREN (a combo box with its edit field) would
    // otherwise copy over the pixels of its own children.
    for (HWND child = GetWindow(control, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // A hidden child covers nothing, so its area is still copied.
        if (!IsWindowVisible(child))
            continue;
        RECT place;
        GetWindowRect(child, &place);
        // The RECT is treated as its two corner POINTs and converted from screen to client
        // coordinates.
        MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&place), 2);
        ExcludeClipRect(screen, place.left, place.top, place.right, place.bottom);
    }
    // The area is a client rectangle with its top-left corner at 0,0, so its right and bottom
    // edges serve as the width and height.
    BitBlt(screen, 0, 0, area.right, area.bottom, buffer, 0, 0, SRCCOPY);
}

}  // namespace visual_style

// The looks of the Button class: push buttons, check boxes, radio buttons and group boxes.

#include "app/visual_style_drawing.h"

#include <algorithm>
#include <array>
#include <string>

namespace visual_style {

namespace {

// At 96 DPI, like the lengths below.
constexpr int mark_size = 13;
// Space between the mark and its caption: paint_mark_button moves the caption by mark_size plus
// this, 17 pixels at 96 DPI.
constexpr int mark_gap = 4;
// Colours for the hot look of push buttons, check boxes and radio buttons, the same in every
// scheme.
constexpr COLORREF hot_ring = RGB(248, 179, 48);
constexpr COLORREF hot_glow = RGB(255, 240, 207);

// The top and bottom colours handed to fill_vertical_gradient.
struct FaceGradient {
    COLORREF top;
    COLORREF bottom;
};

// Shrinks a copy by the same amount on every side.
RECT inset(RECT area, int by)
{
    InflateRect(&area, -by, -by);
    return area;
}

// True for zero or negative width or height, where nothing can be drawn.
bool is_empty(const RECT& area)
{
    return area.right <= area.left || area.bottom <= area.top;
}

LONG style_of(HWND control)
{
    return static_cast<LONG>(GetWindowLongPtrW(control, GWL_STYLE));
}

// By FaceLook: normal, hot, pressed, disabled. The gradients stay light in every
// state, so the dark caption is always readable.
constexpr std::array push_faces{
    FaceGradient{RGB(255, 255, 255), RGB(236, 235, 230)},
    FaceGradient{RGB(255, 255, 255), RGB(240, 240, 234)},
    FaceGradient{RGB(226, 225, 218), RGB(242, 241, 238)},
    FaceGradient{RGB(245, 244, 234), RGB(245, 244, 234)},
};
// The same four looks, in the same order, for the inside of check and radio marks.
constexpr std::array mark_faces{
    FaceGradient{RGB(220, 220, 215), RGB(255, 255, 255)},
    FaceGradient{RGB(255, 240, 207), RGB(255, 255, 255)},
    FaceGradient{RGB(176, 176, 167), RGB(250, 250, 245)},
    FaceGradient{RGB(250, 250, 248), RGB(250, 250, 248)},
};

// Indexed by FaceLook's value, so its four looks must stay numbered 0 to 3 in the order the arrays
// list them.
FaceGradient gradient_for(const std::array<FaceGradient, 4>& faces, FaceLook look)
{
    return faces[static_cast<size_t>(look)];
}

COLORREF disabled_outline()
{
    // Derived from the system button face, so disabled outlines follow the system colours rather
    // than the scheme.
    return darkened(GetSysColor(COLOR_BTNFACE), 32);
}

COLORREF outline_colour(const DrawingState& state, const Palette& palette)
{
    return state.disabled ? disabled_outline() : palette.button_outline;
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so masking by it separates the four cases; with
// neither bit set the caller's default is used, centred for push buttons and left for marks.
UINT horizontal_format(LONG style, UINT otherwise)
{
    switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return otherwise;
    }
}

// BS_VCENTER is BS_TOP and BS_BOTTOM together; with neither bit set, or both, the caption is
// centred.
UINT vertical_format(LONG style)
{
    switch (style & BS_VCENTER) {
    case BS_TOP: return DT_TOP;
    case BS_BOTTOM: return DT_BOTTOM;
    default: return DT_VCENTER;
    }
}

UINT caption_format(LONG style, UINT horizontal_default)
{
    // BS_MULTILINE wraps at word breaks; otherwise the caption is one line, which DT_VCENTER needs
    // in order to centre vertically.
    const UINT lines = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
    return lines | horizontal_format(style, horizontal_default) | vertical_format(style);
}

COLORREF caption_colour(const DrawingState& state, COLORREF enabled_colour)
{
    return state.disabled ? GetSysColor(COLOR_GRAYTEXT) : enabled_colour;
}

// Each corner of the outline is a square as wide as the line, half way to the background.
void round_corners(HDC dc, const RECT& outline, COLORREF outline_colour, COLORREF background, const Scale& scale)
{
    const COLORREF corner = blended(outline_colour, background, 60);
    const LONG line = scale.line();
    for (LONG x : {outline.left, outline.right - line})
        for (LONG y : {outline.top, outline.bottom - line})
            fill(dc, RECT{x, y, x + line, y + line}, corner);
}

// Two rings inside the outline: the accent colour on the face's edge, the glow one line further
// in.
void draw_face_accent(HDC dc, const RECT& face, COLORREF ring, COLORREF glow, const Scale& scale)
{
    frame(dc, face, ring, scale.line());
    frame(dc, inset(face, scale.line()), glow, scale.line());
}

bool is_default_button(HWND control)
{
    return (style_of(control) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void draw_tick(HDC dc, const RECT& interior, COLORREF colour, const Scale& scale)
{
    // Falls for three columns, rises for four; each stroke is three pixels tall at 96 DPI.
    constexpr std::array<int, 7> rows{4, 5, 6, 5, 4, 3, 2};
    // Column c covers x from left + 2 + c and rows rows[c] to rows[c] + 2, all scaled; column 0
    // fills rows 4 to 6, column 6 rows 2 to 4.
    for (size_t column = 0; column < rows.size(); ++column) {
        const LONG x = interior.left + scale(2 + static_cast<int>(column));
        const LONG y = interior.top + scale(rows[column]);
        fill(dc, RECT{x, y, x + scale.line(), y + scale(3)}, colour);
    }
}

COLORREF mark_colour(const DrawingState& state, const Palette& palette)
{
    return state.disabled ? GetSysColor(COLOR_GRAYTEXT) : palette.button_outline;
}

void draw_check_mark(HDC dc, const RECT& box, const DrawingState& state, const Palette& palette, const Scale& scale)
{
    const FaceGradient gradient = gradient_for(mark_faces, face_look(state));
    const RECT interior = inset(box, scale.line());
    fill_vertical_gradient(dc, interior, gradient.top, gradient.bottom);
    frame(dc, box, outline_colour(state, palette), scale.line());
    if (state.mouse_over && !state.disabled && !state.pressed)
        frame(dc, interior, hot_ring, scale.line());
    // Any other check value leaves the box empty.
    if (state.check == BST_CHECKED)
        draw_tick(dc, interior, mark_colour(state, palette), scale);
    else if (state.check == BST_INDETERMINATE)
        fill(dc, inset(interior, scale(3)), mark_colour(state, palette));
}

// An outline as wide as the line: the outer ellipse in its colour, the inside over it.
void ellipse(HDC dc, const RECT& area, COLORREF outline, COLORREF inside, const Scale& scale)
{
    // Uses the DC pen and brush, so no GDI objects are made. With a one-pixel line the pen draws
    // the outline around an inside-coloured fill; wider lines fill the whole ellipse in the
    // outline colour, then a second ellipse one line smaller in the inside colour.
    HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    const COLORREF previous_pen_colour = SetDCPenColor(dc, outline);
    const COLORREF previous_brush_colour = SetDCBrushColor(dc, scale.line() > 1 ? outline : inside);
    Ellipse(dc, area.left, area.top, area.right, area.bottom);
    if (scale.line() > 1) {
        const RECT within = inset(area, scale.line());
        SetDCPenColor(dc, inside);
        SetDCBrushColor(dc, inside);
        Ellipse(dc, within.left, within.top, within.right, within.bottom);
    }
    // Colours and objects are put back in reverse order, leaving the DC as the caller had it.
    SetDCBrushColor(dc, previous_brush_colour);
    SetDCPenColor(dc, previous_pen_colour);
    SelectObject(dc, previous_brush);
    SelectObject(dc, previous_pen);
}

void draw_radio_mark(HDC dc, const RECT& box, const DrawingState& state, const Palette& palette, const Scale& scale)
{
    const FaceGradient gradient = gradient_for(mark_faces, face_look(state));
    // The interior is flat, blended from the gradient's two ends, as Ellipse fills with a single
    // brush colour.
    ellipse(dc, box, outline_colour(state, palette), blended(gradient.top, gradient.bottom, 50), scale);
    if (state.mouse_over && !state.disabled && !state.pressed)
        ellipse(dc, inset(box, scale.line()), hot_ring, hot_glow, scale);
    if (state.check == BST_CHECKED)
        ellipse(dc, inset(box, scale(4)), mark_colour(state, palette), mark_colour(state, palette), scale);
}

using MarkPainter = void (*)(HDC, const RECT&, const DrawingState&, const Palette&, const Scale&);

void paint_mark_button(HDC dc, const RECT& area, HWND control, const DrawingState& state, const Palette& palette,
                       MarkPainter draw_mark)
{
    // Clears with the parent's background, draws the mark on one side and the caption in what is
    // left; the caption takes the DC's text colour as it stands after parent_background, unless
    // disabled.
    const HBRUSH background = parent_background(control, dc);
    const COLORREF text_colour = GetTextColor(dc);
    FillRect(dc, &area, background);
    const LONG style = style_of(control);
    const Scale scale = scale_of(control);
    const LONG size = scale(mark_size);
    const bool mark_on_right = (style & BS_RIGHTBUTTON) != 0;
    // Centred vertically: an area 17 pixels high at 96 DPI puts the 13-pixel mark 2 pixels below
    // its top.
    const LONG mark_top = area.top + (area.bottom - area.top - size) / 2;
    const LONG mark_left = mark_on_right ? area.right - size : area.left;
    draw_mark(dc, RECT{mark_left, mark_top, mark_left + size, mark_top + size}, state, palette, scale);

    RECT text = area;
    if (mark_on_right)
        text.right -= size + scale(mark_gap);
    else
        text.left += size + scale(mark_gap);
    draw_caption(dc, control, text, caption_format(style, DT_LEFT), caption_colour(state, text_colour));
    // The focus rectangle surrounds only the caption area, not the mark.
    if (state.focused && shows_focus_cues(control))
        draw_focus_rectangle(dc, text, scale);
}

}  // namespace

// Fills the area with the system face colour, then frames an outline one line in and fills a
// gradient face inside that; an area too small for any face keeps only the fill.
void paint_push_button(HDC dc, const RECT& area, HWND control, const DrawingState& state, const Palette& palette)
{
    const COLORREF button_face = GetSysColor(COLOR_BTNFACE);
    fill(dc, area, button_face);
    const Scale scale = scale_of(control);
    const RECT outline = inset(area, scale.line());
    const RECT face = inset(outline, scale.line());
    if (is_empty(face))
        return;
    // A checked push-like check box or radio button is drawn as pressed.
    const bool sunk = state.pressed || state.check == BST_CHECKED;
    DrawingState look_state = state;
    look_state.pressed = sunk;
    const FaceLook look = face_look(look_state);
    const FaceGradient gradient = gradient_for(push_faces, look);
    fill_vertical_gradient(dc, face, gradient.top, gradient.bottom);
    frame(dc, outline, outline_colour(state, palette), scale.line());
    round_corners(dc, outline, outline_colour(state, palette), button_face, scale);
    // The hot look wins over focus; pressed and disabled faces get no accent, and the focused or
    // default button gets the scheme's focus ring.
    if (look == FaceLook::hot)
        draw_face_accent(dc, face, hot_ring, hot_glow, scale);
    else if (look == FaceLook::normal && (state.focused || is_default_button(control)))
        draw_face_accent(dc, face, palette.focus_ring, palette.focus_glow, scale);

    RECT text = inset(face, scale(2));
    // The caption moves right and down by one line while sunk.
    if (sunk)
        OffsetRect(&text, scale.line(), scale.line());
    draw_caption(dc, control, text, caption_format(style_of(control), DT_CENTER),
                 caption_colour(state, GetSysColor(COLOR_BTNTEXT)));
    if (state.focused && shows_focus_cues(control)) {
        draw_focus_rectangle(dc, inset(face, scale(2)), scale);
    }
}

void paint_check_box(HDC dc, const RECT& area, HWND control, const DrawingState& state, const Palette& palette)
{
    paint_mark_button(dc, area, control, state, palette, draw_check_mark);
}

void paint_radio_button(HDC dc, const RECT& area, HWND control, const DrawingState& state, const Palette& palette)
{
    paint_mark_button(dc, area, control, state, palette, draw_radio_mark);
}

// Draws straight onto the screen: a group box has no face of its own, and filling
// its inside would paint over the controls it groups.
void paint_group_box(HDC dc, HWND control, const DrawingState& state, const Palette& palette)
{
    RECT area;
    GetClientRect(control, &area);
    const HBRUSH background = parent_background(control, dc);
    SaveDC(dc);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    const Scale scale = scale_of(control);
    // The caption strip starts 7 scaled pixels in from each side and is as tall as the control's
    // font.
    RECT caption{area.left + scale(7), area.top, area.right - scale(7), area.top + metrics.tmHeight};
    const std::wstring text = window_text(control);
    const int text_length = static_cast<int>(text.size());
    if (text_length > 0) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), text_length, &extent);
        // Narrowed to the text's width plus 4 scaled pixels, and cleared with the parent's
        // background.
        caption.right = std::min<LONG>(caption.right, caption.left + extent.cx + scale(4));
        FillRect(dc, &caption, background);
        // Clipped out, so the frame line below does not cross the caption.
        ExcludeClipRect(dc, caption.left, caption.top, caption.right, caption.bottom);
    }
    // The frame's top runs through the middle of the caption's height.
    const RECT line{area.left, area.top + metrics.tmHeight / 2, area.right, area.bottom};
    const COLORREF line_colour = state.disabled ? disabled_outline() : palette.field_frame;
    frame(dc, line, line_colour, scale.line());
    round_corners(dc, line, line_colour, GetSysColor(COLOR_BTNFACE), scale);
    // Takes back the font selection and clipping saved by SaveDC before the caption is drawn.
    RestoreDC(dc, -1);
    if (text_length > 0) {
        // The text starts 2 scaled pixels into the cleared strip, leaving the other 2 of the 4
        // added on its right.
        caption.left += scale(2);
        draw_caption(dc, control, caption, DT_LEFT | DT_TOP | DT_SINGLELINE,
                     caption_colour(state, palette.button_outline));
    }
}

}  // namespace visual_style

// The visual-style layer: which windows it restyles, the thread hook that catches
// new ones, and the subclass procedure that paints them and hands every other
// message on to the control's own window procedure.

#include "app/visual_style.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/visual_style_drawing.h"

namespace {

using visual_style::ControlKind;
using visual_style::DrawingState;

// One entry per subclassed window: the procedure that was installed before ours, to which every
// message we do not take over goes, the kind that kind_of chose once, and the drawing state that
// refresh_state and the mouse handlers keep current.
struct RestyledControl {
    WNDPROC original;
    ControlKind kind;
    bool unicode;  // subclassed through the wide-character calls, so texts are never narrowed
    DrawingState state{};
    // False once the layer is off while another subclass sits above ours: we can
    // then only pass messages on until the window goes.
    bool active = true;
};

// Per-thread state: the scheme last passed to set_visual_style, which palette_of turns into
// colours, the creation hook while the layer is on, and every window subclassed on this thread.
struct ThreadLayer {
    std::int32_t scheme = 0;
    HHOOK hook = nullptr;
    // Node-based, so an entry stays put while a forwarded message restyles new windows.
    std::unordered_map<HWND, RestyledControl> controls;
};

// thread_local because window procedures and a thread-specific WH_CALLWNDPROC hook run on the
// thread that owns the window, so each thread keeps its own map and its own hook.
thread_local ThreadLayer layer;

LRESULT CALLBACK restyled_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Schemes 1 to 3 switch the layer on; any other value, 0 included, only switches it off in
// set_visual_style.
bool is_scheme(std::int32_t scheme)
{
    return scheme >= 1 && scheme <= 3;
}

// Compares without regard to case; a class name longer than the buffer comes back cut short and so
// matches none of the short names asked about here.
bool has_class(HWND window, const wchar_t* name)
{
    wchar_t class_name[64]{};
    GetClassNameW(window, class_name, 64);
    return lstrcmpiW(class_name, name) == 0;
}

// For a window we no longer know: its own character set decides what its texts mean.
LRESULT default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wparam, lparam)
                                   : DefWindowProcA(window, message, wparam, lparam);
}

// Picks how a Button-class window is painted from its style; nullopt leaves it to its own
// painting. Push-like check boxes and radio buttons get the push-button face, which then looks
// sunk while checked.
std::optional<ControlKind> button_kind(LONG_PTR style)
{
    if ((style & (BS_BITMAP | BS_ICON)) != 0)
        return std::nullopt;
    const bool push_like = (style & BS_PUSHLIKE) != 0;
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return ControlKind::push_button;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return push_like ? ControlKind::push_button : ControlKind::check_box;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return push_like ? ControlKind::push_button : ControlKind::radio_button;
    case BS_GROUPBOX:
        return ControlKind::group_box;
    default:
        return std::nullopt;  // owner-drawn, user, split and command-link buttons draw themselves
    }
}

// Recognises standard classes by name and returns nullopt for anything else, so restyle leaves
// unknown windows unsubclassed.
std::optional<ControlKind> kind_of(HWND window)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (has_class(window, L"Button"))
        return button_kind(style);
    if (has_class(window, L"Edit")) {
        HWND parent = GetParent(window);
        // The four fields inside an IP address control are Edit windows; they keep their own look.
        if (parent != nullptr && has_class(parent, WC_IPADDRESSW))
            return std::nullopt;
        return ControlKind::edit_box;
    }
    if (has_class(window, L"ComboBox"))
        return (style & 3) == CBS_SIMPLE ? std::nullopt : std::optional{ControlKind::combo_box};
    if (has_class(window, L"ComboLBox")) {
        // A drop-down list hangs off the desktop; a simple combo box keeps its list inside.
        if (GetAncestor(window, GA_PARENT) != GetDesktopWindow())
            return std::nullopt;
        return ControlKind::combo_list;
    }
    if (has_class(window, UPDOWN_CLASSW))
        return ControlKind::up_down;
    return std::nullopt;
}

// Null when the window was never subclassed or its entry was erased by forget_and_forward or
// switch_off; callers fall back to default_procedure then.
RestyledControl* find_control(HWND window)
{
    auto found = layer.controls.find(window);
    return found != layer.controls.end() ? &found->second : nullptr;
}

// Goes through CallWindowProc rather than a direct call, in the character set the window was
// subclassed with, so the stored procedure gets its messages as it expects.
LRESULT call_procedure(WNDPROC procedure, bool unicode, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return unicode ? CallWindowProcW(procedure, window, message, wparam, lparam)
                   : CallWindowProcA(procedure, window, message, wparam, lparam);
}

// Looks the control up afresh: a forwarded message may have destroyed it.
LRESULT forward(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const RestyledControl* control = find_control(window);
    if (control == nullptr)
        return default_procedure(window, message, wparam, lparam);
    return call_procedure(control->original, control->unicode, window, message, wparam, lparam);
}

LONG_PTR our_procedure()
{
    return reinterpret_cast<LONG_PTR>(restyled_procedure);
}

// True only while our procedure is still the installed one; if another subclass was put on after
// ours, writing the original back would cut that one out.
bool ours_is_outermost(HWND window, bool unicode)
{
    const LONG_PTR current =
        unicode ? GetWindowLongPtrW(window, GWLP_WNDPROC) : GetWindowLongPtrA(window, GWLP_WNDPROC);
    return current == our_procedure();
}

// Uses the same character-set call restyle used, so the window gets back exactly the procedure it
// had.
void restore_procedure(HWND window, const RestyledControl& control)
{
    const auto original = reinterpret_cast<LONG_PTR>(control.original);
    if (control.unicode)
        SetWindowLongPtrW(window, GWLP_WNDPROC, original);
    else
        SetWindowLongPtrA(window, GWLP_WNDPROC, original);
}

void redraw_entirely(HWND window)
{
    // RDW_FRAME also repaints the non-client border, where edit boxes and lists get their frame.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

// Called for the windows present when the layer goes on and by the hook for each new one. A window
// already in the map is only made active again and redrawn, so no window is ever subclassed twice.
void restyle(HWND window)
{
    if (RestyledControl* known = find_control(window)) {
        known->active = true;
        redraw_entirely(window);
        return;
    }
    const std::optional<ControlKind> kind = kind_of(window);
    if (!kind)
        return;
    const bool unicode = IsWindowUnicode(window) != FALSE;
    const LONG_PTR previous = unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, our_procedure())
                                      : SetWindowLongPtrA(window, GWLP_WNDPROC, our_procedure());
    // Zero means the procedure could not be replaced, so nothing is recorded and the window keeps
    // its own look.
    if (previous == 0)
        return;
    layer.controls.emplace(window, RestyledControl{reinterpret_cast<WNDPROC>(previous), *kind, unicode});
    redraw_entirely(window);
}

BOOL CALLBACK restyle_child(HWND window, LPARAM)
{
    restyle(window);
    return TRUE;
}

// Used with EnumThreadWindows: each top-level window of the thread, then all windows below it.
BOOL CALLBACK restyle_with_children(HWND window, LPARAM)
{
    restyle(window);
    EnumChildWindows(window, restyle_child, 0);  // reaches every descendant, not only the direct children
    return TRUE;
}

// A WH_CALLWNDPROC hook sees each sent message before the window procedure handles it, so a new
// window is subclassed while its WM_CREATE is on the way.
LRESULT CALLBACK watch_creation(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (message->message == WM_CREATE)
            restyle(message->hwnd);
    }
    // Every hooked message is passed on, restyled or not, so other hooks on the thread keep
    // working.
    return CallNextHookEx(layer.hook, code, wparam, lparam);
}

// Undoes the layer for this thread and returns UnhookWindowsHookEx's result, or 0 when no hook was
// set.
std::int32_t switch_off()
{
    std::vector<HWND> released;
    for (auto& [window, control] : layer.controls) {
        if (ours_is_outermost(window, control.unicode)) {
            restore_procedure(window, control);
            released.push_back(window);
        } else {
            control.active = false;
        }
    }
    // Entries are erased only after the loop, since erasing from the map while iterating it would
    // invalidate the iterator; each released window is then redrawn by its own procedure.
    for (HWND window : released) {
        layer.controls.erase(window);
        redraw_entirely(window);
    }
    if (layer.hook == nullptr)
        return 0;
    const BOOL removed = UnhookWindowsHookEx(layer.hook);
    layer.hook = nullptr;
    return removed;
}

// The entry is copied because erase destroys it while its original procedure is still needed for
// this last message. Any later message reaching restyled_procedure for this window goes to
// default_procedure.
LRESULT forget_and_forward(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const RestyledControl control = layer.controls.at(window);
    if (ours_is_outermost(window, control.unicode))
        restore_procedure(window, control);
    layer.controls.erase(window);
    return call_procedure(control.original, control.unicode, window, message, wparam, lparam);
}

// --- Drawing state -------------------------------------------------------

bool is_button_kind(ControlKind kind)
{
    return kind == ControlKind::push_button || kind == ControlKind::check_box || kind == ControlKind::radio_button
        || kind == ControlKind::group_box;
}

bool shows_mouse_over(ControlKind kind)
{
    return kind == ControlKind::push_button || kind == ControlKind::check_box || kind == ControlKind::radio_button
        || kind == ControlKind::combo_box || kind == ControlKind::up_down;
}

// Reads everything from the window at the time. BM_GETSTATE and CB_GETDROPPEDSTATE are handed
// straight to the original procedure rather than sent, so they do not come back through ours.
void refresh_state(HWND window, RestyledControl& control)
{
    DrawingState& state = control.state;
    state.disabled = IsWindowEnabled(window) == FALSE;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    state.read_only = control.kind == ControlKind::edit_box && (style & ES_READONLY) != 0;
    HWND focus = GetFocus();
    // Focus on a child window, such as the edit field inside a drop-down combo box, counts as
    // focus on the control.
    state.focused = focus == window || (focus != nullptr && IsChild(window, focus));
    if (is_button_kind(control.kind)) {
        const LRESULT button_state = call_procedure(control.original, control.unicode, window, BM_GETSTATE, 0, 0);
        state.pressed = (button_state & BST_PUSHED) != 0;
        // Only the checked and indeterminate bits are kept, so check is 0, BST_CHECKED or
        // BST_INDETERMINATE, the values the painters compare against.
        state.check = static_cast<UINT>(button_state & (BST_CHECKED | BST_INDETERMINATE));
    } else if (control.kind == ControlKind::combo_box) {
        state.pressed = call_procedure(control.original, control.unicode, window, CB_GETDROPPEDSTATE, 0, 0) != 0;
    }
}

// The state to paint by, read just before painting so it can never be stale.
DrawingState current_state(HWND window)
{
    RestyledControl* control = find_control(window);
    if (control == nullptr)
        return {};
    refresh_state(window, *control);
    return control->state;
}

// TME_LEAVE makes the system post WM_MOUSELEAVE, which restyled_procedure turns into
// note_mouse_gone. If the request fails the hot look is not switched on; invalidating without
// erasing suits faces that cover the whole client area.
void note_mouse_over(HWND window, RestyledControl& control)
{
    // Asked on every move: the control itself may have cancelled our request.
    TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, window, 0};
    if (!_TrackMouseEvent(&request) || control.state.mouse_over)
        return;
    control.state.mouse_over = true;
    InvalidateRect(window, nullptr, FALSE);
}

void note_mouse_gone(HWND window, RestyledControl& control)
{
    if (!control.state.mouse_over)
        return;
    control.state.mouse_over = false;
    InvalidateRect(window, nullptr, FALSE);
}

// --- Painting by kind ----------------------------------------------------

using FacePainter = void (*)(HDC, const RECT&, HWND, const DrawingState&, const visual_style::Palette&);

// Push buttons and every kind not listed get paint_push_button; group boxes never get here, as
// button_message sends them to paint_group.
FacePainter face_painter(ControlKind kind)
{
    switch (kind) {
    case ControlKind::check_box:
        return visual_style::paint_check_box;
    case ControlKind::radio_button:
        return visual_style::paint_radio_button;
    case ControlKind::up_down:
        return visual_style::paint_up_down;
    default:
        return visual_style::paint_push_button;
    }
}

// print_dc is non-null only for WM_PRINTCLIENT, where the face goes into the caller's DC instead
// of the window's own paint cycle; both cases go to paint_buffered.
LRESULT paint_face(HWND window, ControlKind kind, HDC print_dc)
{
    const DrawingState state = current_state(window);
    const visual_style::Palette palette = visual_style::palette_of(layer.scheme);
    const FacePainter paint = face_painter(kind);
    visual_style::paint_buffered(window, print_dc,
                                 [&](HDC dc, const RECT& area) { paint(dc, area, window, state, palette); });
    return 0;
}

// Unbuffered, as paint_group_box explains; for WM_PRINTCLIENT the given DC is drawn on directly
// and no paint cycle is begun.
LRESULT paint_group(HWND window, HDC print_dc)
{
    const DrawingState state = current_state(window);
    const visual_style::Palette palette = visual_style::palette_of(layer.scheme);
    if (print_dc != nullptr) {
        visual_style::paint_group_box(print_dc, window, state, palette);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    visual_style::paint_group_box(dc, window, state, palette);
    EndPaint(window, &ps);
    return 0;
}

// The messages handed to forward_unpainted.
bool button_paints_at_once(UINT message)
{
    switch (message) {
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_UPDATEUISTATE:
        return true;
    default:
        return false;
    }
}

// The Button class draws itself straight onto the screen on these messages; with
// drawing switched off meanwhile, only our face ever reaches the screen.
LRESULT forward_unpainted(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const bool visible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible)
        forward(window, WM_SETREDRAW, FALSE, 0);
    const LRESULT result = forward(window, message, wparam, lparam);
    // Checked again because the forwarded message may have destroyed the window and erased its
    // entry; only if it is still known is drawing switched back on and the face repainted at once.
    if (visible && find_control(window) != nullptr) {
        forward(window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    return result;
}

LRESULT button_message(HWND window, ControlKind kind, UINT message, WPARAM wparam, LPARAM lparam)
{
    const bool group = kind == ControlKind::group_box;
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        HDC print_dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wparam) : nullptr;
        return group ? paint_group(window, print_dc) : paint_face(window, kind, print_dc);
    }
    // A group box lets its original procedure erase, since it is painted without a buffer.
    case WM_ERASEBKGND:
        if (!group)
            return 1;  // the face covers everything
        break;
    default:
        if (button_paints_at_once(message))
            return forward_unpainted(window, message, wparam, lparam);
    }
    return forward(window, message, wparam, lparam);
}

// Edit boxes get the inner frame as well; drop-down lists only the outer one.
void frame_field(HWND window, bool with_inner_frame)
{
    const DrawingState state = current_state(window);
    visual_style::paint_field_frame(window, state, visual_style::palette_of(layer.scheme), with_inner_frame);
}

// Edit boxes keep their own painting; the frame is drawn over it after the original procedure has
// handled the message.
LRESULT edit_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = forward(window, message, wparam, lparam);
    if (find_control(window) == nullptr)
        return result;
    switch (message) {
    case WM_NCPAINT:
    case WM_PAINT:
        // Some systems draw the border inside the client area during WM_PAINT.
        if (visual_style::edit_has_frame(window))
            frame_field(window, true);
        break;
    case WM_ENABLE:
    case EM_SETREADONLY:
    case WM_STYLECHANGED:
        // These change how the frame should look, so the non-client area is invalidated along with
        // the client area.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        break;
    }
    return result;
}

LRESULT list_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = forward(window, message, wparam, lparam);
    if (message == WM_NCPAINT && find_control(window) != nullptr)
        frame_field(window, false);
    return result;
}

// Only painting is taken over; every other message goes straight to the combo box.
LRESULT combo_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_PAINT && message != WM_PRINTCLIENT)
        return forward(window, message, wparam, lparam);
    const DrawingState state = current_state(window);
    const visual_style::Palette palette = visual_style::palette_of(layer.scheme);
    HDC print_dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wparam) : nullptr;
    // The combo box paints its text and list item itself, into our buffer.
    visual_style::paint_buffered(window, print_dc, [&](HDC dc, const RECT&) {
        forward(window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        visual_style::paint_combo_overlay(dc, window, state, palette);
    });
    return 0;
}

// Up-down controls are painted whole by paint_up_down, and erasing is skipped because the face
// covers the client area.
LRESULT up_down_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_face(window, ControlKind::up_down,
                          message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wparam) : nullptr);
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_ENABLE: {
        // Which arrow is hot or pressed follows the cursor.
        const LRESULT result = forward(window, message, wparam, lparam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    default:
        return forward(window, message, wparam, lparam);
    }
}

// Installed through the ANSI or the wide-character call to match the window, so
// every message reaches the control in the character set it expects.
LRESULT CALLBACK restyled_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A window not in the map, for example after forget_and_forward has erased it, goes to
    // default_procedure.
    RestyledControl* control = find_control(window);
    if (control == nullptr)
        return default_procedure(window, message, wparam, lparam);
    // WM_NCDESTROY is the last message a window receives, so its entry is dropped here.
    if (message == WM_NCDESTROY)
        return forget_and_forward(window, message, wparam, lparam);
    if (!control->active)
        return forward(window, message, wparam, lparam);
    // Mouse over is updated before the kind's handler runs, so any painting it starts already sees
    // the new hot state.
    if (shows_mouse_over(control->kind)) {
        if (message == WM_MOUSEMOVE)
            note_mouse_over(window, *control);
        else if (message == WM_MOUSELEAVE)
            note_mouse_gone(window, *control);
    }
    switch (control->kind) {
    case ControlKind::edit_box:
        return edit_message(window, message, wparam, lparam);
    case ControlKind::combo_box:
        return combo_message(window, message, wparam, lparam);
    case ControlKind::combo_list:
        return list_message(window, message, wparam, lparam);
    case ControlKind::up_down:
        return up_down_message(window, message, wparam, lparam);
    default:
        return button_message(window, control->kind, message, wparam, lparam);
    }
}

}  // namespace

// Applies only to the calling thread. Returns 1 when the creation hook is set and 0 when it could
// not be; for a scheme outside 1 to 3 it returns switch_off's result.
std::int32_t set_visual_style(std::int32_t scheme)
{
    // Stored first, so every repaint from here on uses the new scheme's palette.
    layer.scheme = scheme;
    // Whatever is in force goes first, an earlier hook included, so switching on
    // twice never leaves two hooks behind.
    const std::int32_t removed = switch_off();
    if (!is_scheme(scheme))
        return removed;
    // Windows that already exist on the thread are restyled before the hook starts catching new
    // ones.
    EnumThreadWindows(GetCurrentThreadId(), restyle_with_children, 0);
    layer.hook = SetWindowsHookExW(WH_CALLWNDPROC, watch_creation, nullptr, GetCurrentThreadId());
    return layer.hook != nullptr ? 1 : 0;
}

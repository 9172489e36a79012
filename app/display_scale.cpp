/*
 * Finds user32's per-monitor DPI calls at run time and falls back to older ones when they are
 * missing. For a DPI value the fallback runs from window_dpi to system_dpi, then to the screen's
 * LOGPIXELSY, then to design_dpi, so no result is zero. scaled, system_metric_for_dpi and
 * outer_for_client turn the 96-DPI design into pixels, metrics and frames at a given DPI.
 */
#include "app/display_scale.h"

namespace {
template <typename Function>
Function user32_function(const char* name)
{
    // The static is per instantiation, so each lookup fetches the module handle once; a missing
    // export gives null.
    static HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

UINT screen_dpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A display context that reports no DPI gives the design's 96.
    return dpi > 0 ? static_cast<UINT>(dpi) : design_dpi;
}
}  // namespace

UINT system_dpi()
{
    using function = UINT(WINAPI*)();
    static const auto get_dpi_for_system = user32_function<function>("GetDpiForSystem");
    const UINT dpi = get_dpi_for_system != nullptr ? get_dpi_for_system() : screen_dpi();
    return dpi != 0 ? dpi : design_dpi;
}

UINT window_dpi(HWND window)
{
    using function = UINT(WINAPI*)(HWND);
    static const auto get_dpi_for_window = user32_function<function>("GetDpiForWindow");
    const UINT dpi = get_dpi_for_window != nullptr && window != nullptr ? get_dpi_for_window(window) : 0;
    return dpi != 0 ? dpi : system_dpi();
}

int scaled(int length, UINT dpi)
{
    // MulDiv rounds to the nearest pixel: scaled(16, 144) is 24 and scaled(17, 120) is 21 (21.25).
    return MulDiv(length, static_cast<int>(dpi), static_cast<int>(design_dpi));
}

int system_metric_for_dpi(int index, UINT dpi)
{
    using function = int(WINAPI*)(int, UINT);
    static const auto get_metric_for_dpi = user32_function<function>("GetSystemMetricsForDpi");
    return get_metric_for_dpi != nullptr ? get_metric_for_dpi(index, dpi) : GetSystemMetrics(index);
}

RECT outer_for_client(RECT client, DWORD style, DWORD extended_style, UINT dpi)
{
    using function = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust_for_dpi = user32_function<function>("AdjustWindowRectExForDpi");
    // The older call uses the system's DPI for the frame, whatever dpi says.
    if (adjust_for_dpi == nullptr || !adjust_for_dpi(&client, style, FALSE, extended_style, dpi))
        AdjustWindowRectEx(&client, style, FALSE, extended_style);
    return client;
}

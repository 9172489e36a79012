#pragma once
// The display's scale as a window sees it. The window and its skin are designed at
// 96 DPI; every length of that design is scaled to the window's DPI once, here.
//
// The per-monitor calls exist from Windows 10 on and are looked up at run time;
// without them (Windows 7 and 8 know one DPI for every display) the system's DPI
// stands in, so the program still starts there.
#include <windows.h>

constexpr UINT design_dpi = 96;

// The DPI the window is drawn at: its monitor's for a per-monitor aware program.
UINT window_dpi(HWND window);
// The DPI of the primary display when the session started.
UINT system_dpi();

// A length of the 96-DPI design at that DPI, rounded once (never accumulated).
int scaled(int length, UINT dpi);

int system_metric_for_dpi(int index, UINT dpi);
// The outer rectangle of a window whose client area is `client`, with the frame of that DPI.
RECT outer_for_client(RECT client, DWORD style, DWORD extended_style, UINT dpi);

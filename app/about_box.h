#pragma once
// "关于 Velmora…" in the window's system menu, and the box it opens: the version,
// what the program converts, the licences of its own work and of the codecs it
// carries (LAME, opencore-amr), where their texts are and where LAME's source is.
#include <windows.h>

// Appends the entry, after a separator, to the system menu; the entries the
// system put there stay as they are.
void add_about_entry(HWND window);

// Shows the box when the system command is the entry's; false for any other.
bool show_about_box_for(WPARAM system_command);

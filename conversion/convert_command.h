#pragma once
// The "转换" command, for every kind of input: one voice file, a folder, or
// several paths.
#include "conversion/conversion_view.h"

// The click handler of "转换": plans what the edit box names, puts the tools in
// place, converts with the window's input switched off, and tells the outcome:
// a box of its own for one file, a summary (and a failure list) for a batch.
void convert_button_clicked(conversion_view& view);

#pragma once
// The conversion's message boxes.
#include "common/text.h"

// A message box with no owner; MB_TASKMODAL is added unless the style is system-modal.
int message_box(const Text& text, int style, const Text& title);

/*
 * Shows a message box with no owner window, made task-modal unless system-modal was asked for.
 */
#include "conversion/message_box.h"

#include <windows.h>

#include "common/unicode.h"

int message_box(const Text& text, int style, const Text& title)
{
    const UINT shown_style = (style & MB_SYSTEMMODAL) != 0 ? style : style | MB_TASKMODAL;
    return MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(), shown_style);
}

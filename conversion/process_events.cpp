/*
 * Dispatches the messages waiting in the thread's queue without blocking, and stops at a WM_QUIT,
 * which stays in the queue.
 */
#include "conversion/process_events.h"

#include <windows.h>

void process_events()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (message.message == WM_QUIT)
            return;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

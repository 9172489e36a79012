#pragma once
// What the conversion sees of the window that started it. The window implements
// it; tests put a stand-in in its place.
#include <cstdint>

#include "common/text.h"
#include "conversion/progress_display.h"

class conversion_view {
public:
    virtual Text path_text() const = 0;
    // The batch is to become one MP3 ("合并为一个MP3" is checked).
    virtual bool merge_requested() const = 0;
    // Off while a conversion runs, so that no second one starts and the path
    // cannot change under the running one.
    virtual void set_input_enabled(bool enabled) = 0;
    virtual void show_progress_position(std::int32_t position) = 0;
    virtual void show_progress_caption(const Text& caption) = 0;
    // The bar and the percentage label together.
    void show_progress(const progress_display& display)
    {
        show_progress_position(display.position);
        show_progress_caption(display.caption);
    }
    virtual void show_window_caption(const Text& caption) = 0;
    // True once the user has closed the window: the running tools are then ended.
    virtual bool is_closed() const = 0;

protected:
    ~conversion_view() = default;
};

#pragma once
// The window as one part of a larger piece of work sees it: the figures that a
// part's tool prints go to the work, which alone shows progress; everything else
// is the window's own.
#include <functional>

#include "conversion/conversion_view.h"

class forwarding_view final : public conversion_view {
public:
    using progress_listener = std::function<void(std::int32_t percent)>;

    forwarding_view(conversion_view& window, progress_listener progressed)
        : window_(window), progressed_(std::move(progressed))
    {
    }

    Text path_text() const override { return window_.path_text(); }
    bool merge_requested() const override { return window_.merge_requested(); }
    void set_input_enabled(bool enabled) override { window_.set_input_enabled(enabled); }
    void show_progress_position(std::int32_t percent) override { progressed_(percent); }
    void show_progress_caption(const Text&) override { }
    void show_window_caption(const Text& caption) override { window_.show_window_caption(caption); }
    bool is_closed() const override { return window_.is_closed(); }

private:
    conversion_view& window_;
    progress_listener progressed_;
};

// A hidden window for OpenGL drawing without a display, for tests and tools: SDL's
// off-screen video driver (EGL on Mesa) when SDL's video is not yet running. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

class GlOffscreenWindow {
public:
    // Null, with the reason in `error`, when no window can be made.
    static std::unique_ptr<GlOffscreenWindow> Create(uint32_t width, uint32_t height, std::string* error);
    ~GlOffscreenWindow();
    GlOffscreenWindow(const GlOffscreenWindow&) = delete;
    GlOffscreenWindow& operator=(const GlOffscreenWindow&) = delete;

    HWND Handle() const { return window_.get(); }

private:
    GlOffscreenWindow();
    std::unique_ptr<NativeWindow> window_;
};

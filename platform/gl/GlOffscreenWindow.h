// A window for OpenGL drawing by tests and tools: hidden, on SDL's off-screen video driver
// (EGL on Mesa), so that no display is needed; or shown without decoration on the X
// display of $DISPLAY (SDL's X11 driver), for looking at what a real window receives.
// The driver is chosen when SDL's video is not yet running. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

class GlOffscreenWindow {
public:
    enum class Place { Offscreen, Display };

    // Null, with the reason in `error`, when no window can be made.
    static std::unique_ptr<GlOffscreenWindow> Create(uint32_t width, uint32_t height, std::string* error,
                                                     Place place = Place::Offscreen);
    ~GlOffscreenWindow();
    GlOffscreenWindow(const GlOffscreenWindow&) = delete;
    GlOffscreenWindow& operator=(const GlOffscreenWindow&) = delete;

    HWND Handle() const { return window_.get(); }

private:
    GlOffscreenWindow();
    std::unique_ptr<NativeWindow> window_;
};

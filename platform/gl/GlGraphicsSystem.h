// The OpenGL drawing library. SDL's video subsystem must be running (the window's owner
// starts it). Main thread.
#pragma once

#include "platform/GraphicsSystem.h"
#include "platform/gl/GlContext.h"

class GlGraphicsSystem final : public GraphicsSystem {
public:
    explicit GlGraphicsSystem(GlContextOptions options = {}) : options_(std::move(options)) {}
    // Null when SDL's video subsystem is not running.
    std::unique_ptr<GraphicsAdapter> Create(uint32_t sdkVersion) override;
    BOOL GetClientRect(HWND window, RECT* rect) override;

    // False when $LUMO_BRIVANE_PICTURE_LOADER is "bands": pictures are then always
    // uploaded on the drawing thread (to try out or test the way without EGL).
    static bool PictureLoaderFromEnvironment();

private:
    GlContextOptions options_;
};

// The OpenGL drawing library. SDL's video subsystem must be running (the window's owner
// starts it). Main thread.
#pragma once

#include "platform/GraphicsSystem.h"

class GlGraphicsSystem final : public GraphicsSystem {
public:
    // Null when SDL's video subsystem is not running.
    std::unique_ptr<GraphicsAdapter> Create(uint32_t sdkVersion) override;
    BOOL GetClientRect(HWND window, RECT* rect) override;
};

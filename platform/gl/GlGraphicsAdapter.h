// The OpenGL adapter: the desktop's display mode from SDL, and devices as OpenGL
// contexts on SDL windows created for OpenGL. Main thread.
#pragma once

#include "platform/GraphicsSystem.h"
#include "platform/gl/GlContext.h"

class GlGraphicsAdapter final : public GraphicsAdapter {
public:
    explicit GlGraphicsAdapter(GlContextOptions options = {}) : options_(std::move(options)) {}
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override;
    // Both vertex-processing choices give the same device. The sizes in use are written
    // back into `parameters`.
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) override;

private:
    GlContextOptions options_;
};

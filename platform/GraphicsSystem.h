// How the drawing device is obtained: the system object of a drawing library and, from
// it, the adapter object that makes devices on a window. Main thread.
#pragma once

#include <memory>

#include "platform/GraphicsDevice.h"
#include "platform/GraphicsTypes.h"
#include "platform/WinTypes.h"

// One adapter of the drawing library; owned by whoever created it and kept until every
// device it made is gone.
class GraphicsAdapter {
public:
    virtual ~GraphicsAdapter() = default;
    // The current display mode of `adapter` (the desktop's format).
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
    // A device drawing into `focusWindow`; `parameters` may be updated with the sizes in
    // use. `behaviorFlags` are D3DCREATE_* bits.
    virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) = 0;
};

class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;
    // The library's adapter object for `sdkVersion`, or null when it cannot be had.
    virtual std::unique_ptr<GraphicsAdapter> Create(uint32_t sdkVersion) = 0;
    // The client rectangle of `window` in pixels (left and top 0); FALSE when unknown.
    virtual BOOL GetClientRect(HWND window, RECT* rect) = 0;
};

// The adapter of the fake drawing library.
#pragma once

#include "platform/GraphicsSystem.h"

struct FakeGraphicsScript;

// Holds only a reference to the script and passes it on to the devices it makes, so the script
// must outlive them all; a device keeps no link to its adapter.
class FakeGraphicsAdapter final : public GraphicsAdapter {
public:
    explicit FakeGraphicsAdapter(FakeGraphicsScript& script);
    ~FakeGraphicsAdapter() override;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) override;

private:
    FakeGraphicsScript& script_;
};

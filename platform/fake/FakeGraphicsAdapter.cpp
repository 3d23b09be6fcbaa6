/*
 * Answers the adapter's questions from the shared script and makes the fake device. Each call is
 * recorded first, and a scripted failure is returned before the pointers are checked, so it wins
 * over a null argument.
 */
#include "platform/fake/FakeGraphicsAdapter.h"

#include <cstdio>

#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeGraphicsScript.h"

FakeGraphicsAdapter::FakeGraphicsAdapter(FakeGraphicsScript& script) : script_(script) {}

FakeGraphicsAdapter::~FakeGraphicsAdapter() { script_.calls.push_back("Release adapter"); }

HRESULT FakeGraphicsAdapter::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) {
    script_.calls.push_back("GetAdapterDisplayMode " + std::to_string(adapter));
    if (FAILED(script_.displayModeResult)) return script_.displayModeResult;
    if (!mode) return D3DERR_INVALIDCALL;
    // The mode's size is the client rectangle's right and bottom edges: the default script gives
    // 1024 x 768.
    mode->Width = static_cast<uint32_t>(script_.clientRect.right);
    mode->Height = static_cast<uint32_t>(script_.clientRect.bottom);
    mode->RefreshRate = 60;
    mode->Format = script_.displayFormat;
    return S_OK;
}

HRESULT FakeGraphicsAdapter::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND, uint32_t behaviorFlags,
                                          D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%x", behaviorFlags);
    script_.calls.push_back("CreateDevice " + std::to_string(adapter) + " " + std::to_string(type) + " " + flags);
    // Only the hardware flag chooses between the two answers, so a script can fail the hardware
    // attempt and let a later software one succeed.
    const HRESULT hr = (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? script_.hardwareDeviceResult
                                                                            : script_.softwareDeviceResult;
    if (FAILED(hr)) return hr;
    if (!device || !parameters) return D3DERR_INVALIDCALL;
    *device = std::make_unique<FakeGraphicsDevice>(script_);
    return S_OK;
}

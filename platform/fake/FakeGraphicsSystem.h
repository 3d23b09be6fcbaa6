// The drawing library for tests: adapters and devices that answer from `script` and
// record into it.
#pragma once

#include "platform/GraphicsSystem.h"
#include "platform/fake/FakeGraphicsScript.h"

class FakeGraphicsSystem final : public GraphicsSystem {
public:
    std::unique_ptr<GraphicsAdapter> Create(uint32_t sdkVersion) override;
    BOOL GetClientRect(HWND window, RECT* rect) override;

    FakeGraphicsScript script;
};

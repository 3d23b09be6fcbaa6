/*
 * Hands out adapters bound to this object's own script, so the object must outlive them and their
 * devices. Both calls are recorded even when they answer null or FALSE.
 */
#include "platform/fake/FakeGraphicsSystem.h"

#include "platform/fake/FakeGraphicsAdapter.h"

std::unique_ptr<GraphicsAdapter> FakeGraphicsSystem::Create(uint32_t sdkVersion) {
    script.calls.push_back("Create " + std::to_string(sdkVersion));
    if (script.createReturnsNull) return nullptr;
    return std::make_unique<FakeGraphicsAdapter>(script);
}

BOOL FakeGraphicsSystem::GetClientRect(HWND, RECT* rect) {
    script.calls.push_back("GetClientRect");
    if (!script.clientRectKnown || !rect) return FALSE;
    *rect = script.clientRect;
    return TRUE;
}

/*
 * Puts a watcher between a graphics system and its user: Create wraps the inner adapter, and the
 * wrapped adapter's CreateDevice passes each new device to the watcher before returning, while the
 * other calls go straight to the inner objects.
 */
#include "tools/storyboard/WatchedGraphicsSystem.h"

namespace {

class WatchedAdapter final : public GraphicsAdapter {
public:
    WatchedAdapter(std::unique_ptr<GraphicsAdapter> inner, const WatchedGraphicsSystem::Watcher& made)
        : inner_(std::move(inner)), made_(made) {}

    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override {
        return inner_->GetAdapterDisplayMode(adapter, mode);
    }
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, std::unique_ptr<GraphicsDevice>* device) override {
        const HRESULT hr = inner_->CreateDevice(adapter, type, focusWindow, behaviorFlags, parameters, device);
        // Skipped when creation failed, when no device came back or when the watcher is empty,
        // since calling an empty std::function throws.
        if (SUCCEEDED(hr) && device && *device && made_) made_(**device);
        return hr;
    }

private:
    std::unique_ptr<GraphicsAdapter> inner_;
    // Refers to the system's own member, so the WatchedGraphicsSystem must outlive this adapter.
    const WatchedGraphicsSystem::Watcher& made_;
};

}  // namespace

WatchedGraphicsSystem::WatchedGraphicsSystem(GraphicsSystem& inner, Watcher made)
    : inner_(inner), made_(std::move(made)) {}

std::unique_ptr<GraphicsAdapter> WatchedGraphicsSystem::Create(uint32_t sdkVersion) {
    std::unique_ptr<GraphicsAdapter> adapter = inner_.Create(sdkVersion);
    if (!adapter) return nullptr;
    return std::make_unique<WatchedAdapter>(std::move(adapter), made_);
}

BOOL WatchedGraphicsSystem::GetClientRect(HWND window, RECT* rect) { return inner_.GetClientRect(window, rect); }

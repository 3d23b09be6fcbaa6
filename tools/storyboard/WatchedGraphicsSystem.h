// A graphics system that shows each device it makes to a watcher right after making it,
// before its user has set anything on it or made anything with it. The drawing itself is
// the wrapped system's. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/GraphicsSystem.h"

class WatchedGraphicsSystem final : public GraphicsSystem {
public:
    using Watcher = std::function<void(GraphicsDevice& device)>;

    // `inner` must outlive this object and every adapter it gives; `made` may be empty.
    WatchedGraphicsSystem(GraphicsSystem& inner, Watcher made);

    std::unique_ptr<GraphicsAdapter> Create(uint32_t sdkVersion) override;
    BOOL GetClientRect(HWND window, RECT* rect) override;

private:
    GraphicsSystem& inner_;
    Watcher made_;
};

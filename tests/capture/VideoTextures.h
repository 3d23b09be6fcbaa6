// Three video texture places and their busy flags on the fake drawing device, as the
// scene engine gives them to the camera capture.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "capture/VideoTextureHost.h"
#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeGraphicsScript.h"

struct VideoTextures {
    VideoTextureHost Host() {
        VideoTextureHost host;
        host.device = &device;
        for (auto& place : textures) host.textures.push_back(&place);
        host.busy = busy;
        return host;
    }

    FakeGraphicsScript graphics;
    FakeGraphicsDevice device{graphics};
    std::unique_ptr<Texture> textures[3];
    std::atomic<uint16_t> busy[3] = {};
};

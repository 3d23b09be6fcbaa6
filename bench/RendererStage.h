// The camera's texture renderer on textures in memory (a recording device), given
// 24-bit RGB frames of one size, as the benchmarks measure its work per frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "capture/TextureRenderer.h"
#include "platform/fake/FakeCaptureSystem.h"
#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeGraphicsScript.h"

struct RendererStage {
    RendererStage(int32_t width, int32_t height) {
        VideoTextureHost host;
        host.device = &device;
        for (auto& place : textures) host.textures.push_back(&place);
        host.busy = busy;
        HRESULT result = S_OK;
        renderer = std::make_shared<TextureRenderer>(&result, 3, host);
        if (renderer->SetMediaType(FakeCaptureScript::RgbType(width, height)) != S_OK) std::abort();
    }
    FakeGraphicsScript script;
    FakeGraphicsDevice device{script};
    std::unique_ptr<Texture> textures[3];
    std::atomic<uint16_t> busy[3] = {};
    std::shared_ptr<TextureRenderer> renderer;
};

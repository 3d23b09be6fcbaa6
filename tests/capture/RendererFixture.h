// A TextureRenderer on the fake drawing device, with three texture places and busy
// flags, and frames whose first pixel says which frame they are.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "capture/TextureRenderer.h"
#include "platform/fake/BufferSample.h"
#include "platform/fake/FakeCaptureSystem.h"
#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeGraphicsScript.h"
#include "platform/fake/FakeTexture.h"

class RendererFixture : public ::testing::Test {
protected:
    std::shared_ptr<TextureRenderer> MakeRenderer(int32_t count = 3) {
        VideoTextureHost host;
        host.device = &device;
        for (auto& place : textures) host.textures.push_back(&place);
        host.busy = busy;
        HRESULT result = E_FAIL;
        auto renderer = std::make_shared<TextureRenderer>(&result, count, host);
        EXPECT_EQ(result, S_OK);
        return renderer;
    }
    std::shared_ptr<TextureRenderer> ConnectedRenderer(int32_t width = 320, int32_t height = 240) {
        auto renderer = MakeRenderer();
        const MediaType type = FakeCaptureScript::RgbType(width, height);
        EXPECT_EQ(renderer->CheckMediaType(type), S_OK);
        EXPECT_EQ(renderer->SetMediaType(type), S_OK);
        return renderer;
    }
    // A bottom-up RGB24 frame of `width` x `height` whose first pixel is (n % 256,
    // n / 256, 7): blue and green say the frame number.
    static std::vector<uint8_t> Frame(int32_t width, int32_t height, int n) {
        const int32_t pitch = (3 * width + 3) & ~3;
        std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0x40);
        bytes[0] = static_cast<uint8_t>(n % 256);
        bytes[1] = static_cast<uint8_t>(n / 256);
        bytes[2] = 7;
        return bytes;
    }
    HRESULT Render(TextureRenderer& renderer, int n, int32_t width = 320, int32_t height = 240) {
        const std::vector<uint8_t> bytes = Frame(width, height, n);
        BufferSample sample(bytes);
        return renderer.DoRenderSample(sample);
    }
    // The frame number that texture k shows, from its first texel.
    int FrameIn(int k) const {
        const auto* texture = static_cast<const FakeTexture*>(textures[static_cast<size_t>(k)].get());
        if (!texture) return -1;
        const uint32_t texel = texture->Texel(0, 0);
        return static_cast<int>((texel & 0xFF) + ((texel >> 8) & 0xFF) * 256);
    }

    FakeGraphicsScript script;
    FakeGraphicsDevice device{script};
    std::unique_ptr<Texture> textures[3];
    std::atomic<uint16_t> busy[3] = {};
};

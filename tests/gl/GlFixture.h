// An engine drawing with the OpenGL device into a hidden 320 x 240 window, with a
// temporary data directory for picture files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gl/GlOffscreenWindow.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "tests/image/PictureFixtures.h"

class GlFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 320;
    static constexpr uint32_t kHeight = 240;
    static constexpr float K = Layer::kKeep;

    void SetUp() override {
        char pattern[] = "/tmp/lumo-gl-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir = pattern;
        std::string error;
        window = GlOffscreenWindow::Create(kWidth, kHeight, &error);
        ASSERT_NE(window, nullptr) << error;
        paths = std::make_unique<HostPath>(dataDir);
        graphics = GlGraphicsSystem(graphicsOptions);
        environment.paths = paths.get();
        environment.graphics = &graphics;
        engine = std::make_unique<SceneEngine>(environment);
        ASSERT_EQ(engine->InitDevice(window->Handle()), S_OK);
        ASSERT_EQ(engine->SetupView(0), S_OK);
    }
    void TearDown() override {
        engine.reset();
        window.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Writes `file` into the data directory; returns its script path text.
    std::string Put(const std::string& name, const Bytes& file) {
        std::ofstream(dataDir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return std::string(HostPath::kDataDirectory) + name;
    }
    // A solid opaque white picture file.
    std::string White() { return Put("white.png", WritePng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF))); }

    // Sets layer `index` up as a still rectangle and makes it visible with one tick.
    Layer& Rectangle(int index, const std::string& picture, float x, float y, float width, float height,
                     float depth, float red, float green, float blue, float alpha) {
        Layer& layer = engine->LayerAt(index);
        layer.animating = 1;
        layer.LoadTexture(engine->device.get(), picture, paths.get());
        layer.SetStartValues(alpha, 0, 0, red, green, blue, 0);
        layer.SetEndValues(red, green, blue, 0, alpha, width, height);
        layer.SetMotion(x, y, x, y, 0, width, height, depth, 0, 0, 0);
        layer.Advance();
        return layer;
    }

    // The frame as drawn; pixel (x, y) from the top left.
    void Render() {
        engine->RenderFrame(FALSE, FALSE, FALSE);
        uint32_t w = 0, h = 0;
        ASSERT_EQ(engine->device->GetFrontBufferData(&frame, &w, &h), S_OK);
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    uint32_t Pixel(int x, int y) const { return frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]; }

    // Pixels per world unit at depth number `depth` with the camera of layout class 0.
    static double PixelsPerUnit(double depth) {
        const double distance = 250.0 - (14.0 + depth / 16.0);
        return (kHeight / 2.0) / (distance * std::tan(M_PI / 8.0));
    }

    std::string dataDir;
    std::unique_ptr<GlOffscreenWindow> window;
    std::unique_ptr<HostPath> paths;
    GlContextOptions graphicsOptions;  // set before SetUp
    GlGraphicsSystem graphics;
    SceneEnvironment environment;
    std::unique_ptr<SceneEngine> engine;
    std::vector<uint32_t> frame;
};

// True when every channel of `got` is within `tolerance` of `want`.
inline bool Near(uint32_t got, uint32_t want, int tolerance = 3) {
    for (int c = 0; c < 32; c += 8)
        if (std::abs(static_cast<int>((got >> c) & 0xFF) - static_cast<int>((want >> c) & 0xFF)) > tolerance)
            return false;
    return true;
}

// An engine on the fake drawing library, with a temporary data directory holding the
// button pictures and the bars' picture (each file's first line names its fake texture).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compositor/LayerVertex.h"
#include "platform/fake/FakeGraphicsSystem.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"

class CompositorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lumo-compositor-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir = pattern;
        for (const char* name : {"normal.bmp", "over.bmp", "push.bmp", "white.jpg"})
            WriteFile(name, std::string(name).substr(0, std::strchr(name, '.') - name) + "\n");
        paths = std::make_unique<HostPath>(dataDir);
        environment.paths = paths.get();
        environment.graphics = &graphics;
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }

    void WriteFile(const std::string& name, const std::string& content) {
        std::ofstream(dataDir + "/" + name, std::ios::binary) << content;
    }
    SceneEngine& MakeEngine() {
        engine = std::make_unique<SceneEngine>(environment);
        return *engine;
    }
    // An engine after InitDevice and SetupView, with the record cleared.
    SceneEngine& ReadyEngine(int32_t layoutClass = 0) {
        SceneEngine& e = MakeEngine();
        EXPECT_EQ(e.InitDevice(nullptr), S_OK);
        EXPECT_EQ(e.SetupView(layoutClass), S_OK);
        Script().calls.clear();
        Script().draws.clear();
        return e;
    }
    FakeGraphicsScript& Script() { return graphics.script; }

    static LayerVertex VertexOf(const FakeDrawCall& draw, int index) {
        LayerVertex v;
        if (draw.vertexBytes.size() >= (static_cast<size_t>(index) + 1) * sizeof v)
            std::memcpy(&v, draw.vertexBytes.data() + static_cast<size_t>(index) * sizeof v, sizeof v);
        return v;
    }
    // The depth number of a drawn rectangle, from its z.
    static float DepthOf(const FakeDrawCall& draw) { return (VertexOf(draw, 0).z - 14.0f) * 16.0f; }

    std::string dataDir;
    std::unique_ptr<HostPath> paths;
    FakeGraphicsSystem graphics;
    SceneEnvironment environment;
    std::unique_ptr<SceneEngine> engine;
};

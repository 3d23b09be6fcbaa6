// Drawing and picture loading on the OpenGL device (off-screen):
// - a full frame at 1920 x 1080 with 21 visible picture layers, the bars, the button and
//   three video textures rewritten every frame, as a share of the 49 ms frame period;
// - a 4000 x 3000 JPEG loaded as a texture, against a full-size decode of the same file
//   measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gl/GlOffscreenWindow.h"
#include "platform/image/PictureDecoder.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "tests/image/PictureFixtures.h"

namespace {

constexpr double kFramePeriodSeconds = 0.049;
constexpr float K = Layer::kKeep;

// A data directory, a hidden window of the given size and an engine drawing into it.
struct Stage {
    Stage(uint32_t width, uint32_t height) {
        char pattern[] = "/tmp/lumo-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        dataDir = pattern;
        std::string error;
        window = GlOffscreenWindow::Create(width, height, &error);
        if (!window) {
            std::fprintf(stderr, "compositor_bench: %s\n", error.c_str());
            std::exit(2);
        }
        paths = std::make_unique<HostPath>(dataDir);
        environment.paths = paths.get();
        environment.graphics = &graphics;
        engine = std::make_unique<SceneEngine>(environment);
        if (engine->InitDevice(window->Handle()) != S_OK || engine->SetupView(0) != S_OK) {
            std::fprintf(stderr, "compositor_bench: no OpenGL device\n");
            std::exit(2);
        }
    }
    ~Stage() {
        engine.reset();
        window.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::string Put(const std::string& name, const Bytes& file) {
        std::ofstream(dataDir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return std::string(HostPath::kDataDirectory) + name;
    }
    void Finish() { static_cast<GlGraphicsDevice*>(engine->device.get())->Finish(); }

    std::string dataDir;
    std::unique_ptr<GlOffscreenWindow> window;
    std::unique_ptr<HostPath> paths;
    GlGraphicsSystem graphics;
    SceneEnvironment environment;
    std::unique_ptr<SceneEngine> engine;
};

std::vector<uint32_t> Gradient(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | ((x * 255 / width) << 16) | ((y * 255 / height) << 8) | ((x ^ y ^ seed) & 0xFF);
    return pixels;
}

void WriteVideoFrame(Texture* texture, uint32_t frame) {
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked) != S_OK) return;
    for (uint32_t row = 0; row < 240; ++row) {
        auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
        for (uint32_t x = 0; x < 320; ++x) texels[x] = 0xFF000000u | ((x + frame) & 0xFF) << 8 | (row & 0xFF);
    }
    texture->UnlockRect(0);
}

// state.range(0): video layers among layers 1..20 (0: all 21 are pictures; 2: one
// replay of each tape, so that all three video textures are drawn).
void BM_RenderFrame1080p(benchmark::State& state) {
    Stage stage(1920, 1080);
    SceneEngine& e = *stage.engine;
    const std::string picture = stage.Put("picture.png", WritePng(512, 512, Gradient(512, 512, 7)));
    const std::string white = stage.Put("white.png", WritePng(16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF)));
    for (int i = 1; i <= 21; ++i) {
        Layer& layer = e.LayerAt(i);
        const bool video = i <= state.range(0);
        layer.video = video ? 1 : 0;
        layer.tapeSelector = i == 1 ? 1.0f : 3.0f;
        layer.animating = 1;
        layer.LoadTexture(e.device.get(), picture, stage.paths.get());
        layer.SetStartValues(200, 0, 5, 255, 255, 255, 0);
        layer.SetEndValues(255, 200, 200, 0.5f, 255, 120, 90);
        layer.SetMotion(-80.0f + 7 * i, -50.0f + 4 * i, 80, 40, 0.001f, 100, 75, static_cast<float>(i), 0, 0, 0);
    }
    for (int bar : {26, 27}) {
        e.LayerAt(bar).LoadTexture(e.device.get(), white, stage.paths.get());
        e.LayerAt(bar).animating = 1;
    }
    e.cameraRunning = 1;
    for (auto& quad : e.videoQuads)
        e.device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &quad->videoTexture);
    e.PrepareVideoQuads();
    e.videoQuads[0]->SetStartValues(255, K, K, K, K, K, K);
    e.videoQuads[0]->SetMotion(0, 0, 20, 10, 0.001f, 120, 90, 10, 0, 0, 0);
    e.AnimationTick();
    uint32_t frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++frame;
        for (auto& quad : e.videoQuads) WriteVideoFrame(quad->videoTexture.get(), frame);
        e.AnimationTick();
        e.RenderFrame(TRUE, FALSE, FALSE);
        stage.Finish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // 1.0 means a frame takes the whole frame period.
    state.counters["share_of_49ms"] = seconds / static_cast<double>(state.iterations()) / kFramePeriodSeconds;
}
BENCHMARK(BM_RenderFrame1080p)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

const Bytes& LargeJpeg() {
    static const Bytes file = WriteJpeg(4000, 3000, Gradient(4000, 3000, 3), 90);
    return file;
}

// Seconds of one full-size decode of the large JPEG: the best of three, measured once.
double FullDecodeSeconds() {
    static const double seconds = [] {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            Picture picture;
            const auto start = std::chrono::steady_clock::now();
            DecodePicture(LargeJpeg().data(), LargeJpeg().size(), 1u << 30, &picture);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

// 1.0 means as long as one full-size decode.
void ReportAgainstFullDecode(benchmark::State& state, double seconds) {
    state.counters["vs_full_decode"] = seconds / static_cast<double>(state.iterations()) / FullDecodeSeconds();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeJpeg4000x3000FullSize(benchmark::State& state) {
    FullDecodeSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Picture picture;
        benchmark::DoNotOptimize(DecodePicture(LargeJpeg().data(), LargeJpeg().size(), 1u << 30, &picture));
        seconds += SecondsSince(start);
    }
    ReportAgainstFullDecode(state, seconds);
}
BENCHMARK(BM_DecodeJpeg4000x3000FullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadJpeg4000x3000AsTexture(benchmark::State& state) {
    Stage stage(640, 480);
    const std::string path = stage.Put("large.jpg", LargeJpeg());
    FullDecodeSeconds();
    Layer& layer = stage.engine->LayerAt(3);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        layer.LoadTexture(stage.engine->device.get(), path, stage.paths.get());
        stage.Finish();
        seconds += SecondsSince(start);
        if (!layer.texture) state.SkipWithError("the picture did not load");
    }
    ReportAgainstFullDecode(state, seconds);
}
BENCHMARK(BM_LoadJpeg4000x3000AsTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

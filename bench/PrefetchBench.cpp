// Applying a scene block whose 4000 x 3000 JPEG was read, decoded and uploaded ahead of
// time, as a share of the 49 ms frame period, beside the same block applied without
// prefetching (the whole load on the main thread), and the longest band of the upload
// that runs between frames (the first one also makes the texture's storage, which the
// software rasteriser clears), all on the OpenGL device off-screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compositor/PicturePrefetch.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gl/GlOffscreenWindow.h"
#include "platform/posix/LargeBlockReuse.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "tests/image/PictureFixtures.h"

namespace {

constexpr double kFramePeriodSeconds = 0.049;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A show whose second block, due after 1 s, puts a 4000 x 3000 JPEG on layer 1.
struct Show {
    explicit Show(bool prefetch) {
        char pattern[] = "/tmp/lumo-prefetch-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        dataDir = pattern;
        std::vector<uint32_t> pixels(size_t{4000} * 3000);
        for (uint32_t y = 0; y < 3000; ++y)
            for (uint32_t x = 0; x < 4000; ++x)
                pixels[size_t{y} * 4000 + x] = 0xFF000000u | ((x * 255 / 4000) << 16) | ((y * 255 / 3000) << 8) |
                                               ((x ^ y) & 0xFF);
        const Bytes jpeg = WriteJpeg(4000, 3000, pixels, 90);
        std::ofstream(dataDir + "/large.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        std::ofstream(dataDir + "/scenescript.txt") << "wait=1\nscript=photo.txt\nend\n";
        std::ofstream(dataDir + "/photo.txt") << "set\nlayer=1\nsource=large.jpg\nswidth=300\nsheight=225\nend\n";
        std::string error;
        window = GlOffscreenWindow::Create(640, 480, &error);
        if (!window) {
            std::fprintf(stderr, "prefetch_bench: %s\n", error.c_str());
            std::exit(2);
        }
        paths = std::make_unique<HostPath>(dataDir);
        environment.paths = paths.get();
        environment.graphics = &graphics;
        environment.prefetchPictures = prefetch;
        engine = std::make_unique<SceneEngine>(environment);
        if (engine->InitDevice(window->Handle()) != S_OK) {
            std::fprintf(stderr, "prefetch_bench: no OpenGL device\n");
            std::exit(2);
        }
    }
    ~Show() {
        engine.reset();
        window.reset();
        std::filesystem::remove_all(dataDir);
    }
    // Starts the show over with layer 1 empty, so that the block loads its picture again.
    void Restart() {
        Layer& layer = engine->LayerAt(1);
        layer.texture.reset();
        layer.filePath.clear();
        engine->LoadSceneScript(0);
    }
    void Finish() { static_cast<GlGraphicsDevice*>(engine->device.get())->Finish(); }

    std::string dataDir;
    std::unique_ptr<GlOffscreenWindow> window;
    std::unique_ptr<HostPath> paths;
    GlGraphicsSystem graphics;
    SceneEnvironment environment;
    std::unique_ptr<SceneEngine> engine;
};

const std::string kPicture = std::string(HostPath::kDataDirectory) + "large.jpg";

// Applies the block (the timed part) and checks the layer got its picture.
void ApplyBlock(benchmark::State& state, Show& show, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    double t = 1.0;
    show.engine->AdvanceScenes(t);
    show.Finish();
    *seconds += SecondsSince(start);
    if (!show.engine->LayerAt(1).texture) state.SkipWithError("the picture did not load");
}

void BM_ApplyPrefetchedJpeg4000x3000(benchmark::State& state) {
    Show show(true);
    double seconds = 0, longestBand = 0;
    for (auto _ : state) {
        state.PauseTiming();
        show.Restart();
        // Between frames: the worker decodes, the main thread uploads a band per frame.
        PicturePrefetch& prefetch = *show.engine->prefetch;
        while (!prefetch.Ready(kPicture)) {
            const auto band = std::chrono::steady_clock::now();
            prefetch.ContinueUploads(SceneEngine::kPrefetchBandBytes);
            show.Finish();
            longestBand = std::max(longestBand, SecondsSince(band));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.ResumeTiming();
        ApplyBlock(state, show, &seconds);
    }
    state.counters["vs_frame_period"] = seconds / static_cast<double>(state.iterations()) / kFramePeriodSeconds;
    state.counters["longest_band_vs_frame_period"] = longestBand / kFramePeriodSeconds;
}
BENCHMARK(BM_ApplyPrefetchedJpeg4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ApplyJpeg4000x3000WithoutPrefetch(benchmark::State& state) {
    Show show(false);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        show.Restart();
        state.ResumeTiming();
        ApplyBlock(state, show, &seconds);
    }
    state.counters["vs_frame_period"] = seconds / static_cast<double>(state.iterations()) / kFramePeriodSeconds;
}
BENCHMARK(BM_ApplyJpeg4000x3000WithoutPrefetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    ReuseLargeBlocks();  // as the saver does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

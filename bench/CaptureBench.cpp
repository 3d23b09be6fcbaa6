// The texture renderer's work per camera frame (conversion into the live texture and the
// ring slot, two replay copies out of the ring) at 320 x 240 and 640 x 480, against
// plain memcpy of the same bytes through a ring of the same size, measured in the same
// run. 1.0 means as fast as those copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/RendererStage.h"
#include "capture/TextureRenderer.h"
#include "platform/fake/BufferSample.h"

namespace {

struct Stage : RendererStage {
    Stage(int32_t width, int32_t height) : RendererStage(width, height), pitch((3 * width + 3) & ~3) {
        frame.resize(static_cast<size_t>(pitch) * static_cast<size_t>(height));
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
    }
    int32_t pitch;
    std::vector<uint8_t> frame;
};

// Seconds per frame of the reference: the bytes a frame writes (slot, live texture, two
// replay textures) copied with memcpy, slots advancing through a ring of 225 frames and
// the replays read from 45 and 90 slots back, as the renderer does. Best of five passes.
double MemcpySecondsPerFrame(size_t frameBytes) {
    constexpr int kSlots = TextureRenderer::kRingSlots;
    std::vector<uint8_t> ring(frameBytes * kSlots, 1);
    std::vector<uint8_t> source(frameBytes, 2), live(frameBytes), replay1(frameBytes), replay2(frameBytes);
    double best = 1e9;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (int w = 0; w < kSlots; ++w) {
            uint8_t* slot = ring.data() + static_cast<size_t>(w) * frameBytes;
            std::memcpy(slot, source.data(), frameBytes);
            std::memcpy(live.data(), source.data(), frameBytes);
            std::memcpy(replay1.data(), ring.data() + static_cast<size_t>((w + 135) % kSlots) * frameBytes, frameBytes);
            std::memcpy(replay2.data(), ring.data() + static_cast<size_t>((w + 180) % kSlots) * frameBytes, frameBytes);
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSlots);
    }
    return best;
}

void BM_DoRenderSample(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    Stage stage(width, height);
    BufferSample sample(stage.frame);
    // The ring filled once, so every replay copy reads a written slot.
    for (int i = 0; i < TextureRenderer::kRingSlots; ++i) stage.renderer->DoRenderSample(sample);
    const double reference = MemcpySecondsPerFrame(static_cast<size_t>(stage.renderer->frameBytes));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (stage.renderer->DoRenderSample(sample) != S_OK) state.SkipWithError("the frame was not taken");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_memcpy"] = seconds / static_cast<double>(state.iterations()) / reference;
    state.counters["memcpy_us"] = reference * 1e6;
}
BENCHMARK(BM_DoRenderSample)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

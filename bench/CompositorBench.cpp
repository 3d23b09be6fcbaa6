// Drawing and picture loading on the OpenGL device (off-screen):
// - a full frame at 1920 x 1080 with 21 visible picture layers, the bars, the button and
//   three video textures rewritten every frame, as a share of the 49 ms frame period;
// - its floor: as many blended, textured pixels as that frame draws, in as few
//   full-screen quads of one trivial program into a target of the same size and depth
//   format, cleared and copied to the window the same way, in the same units;
// - a 4000 x 3000 JPEG loaded as a texture, against a full-size decode of the same file
//   measured in the same run;
// - frames of the demo show with the virtual camera at a dozen moments across its loop,
//   drawn by the frame plan and in the listed order, against the screen floor: one
//   opaque full-screen textured quad into the same target, depth-tested, then copied to
//   the window the same way.
#include <GL/gl.h>  // constants only: the entry points come from GlApi
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/GlApi.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gl/GlOffscreenWindow.h"
#include "platform/image/PictureDecoder.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "tests/image/PictureFixtures.h"
#include "tools/storyboard/Storyboard.h"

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
    if (texture->LockRect(0, &locked, nullptr) != S_OK) return;
    for (uint32_t row = 0; row < 240; ++row) {
        auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
        for (uint32_t x = 0; x < 320; ++x) texels[x] = 0xFF000000u | ((x + frame) & 0xFF) << 8 | (row & 0xFF);
    }
    texture->UnlockRect(0);
}

// Processor time of the whole process (the rasteriser's threads included), seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall time and processor time of the frames measured so far.
struct FrameTimes {
    double seconds = 0;
    double processSeconds = 0;
    template <typename Draw>
    void Measure(Draw&& draw) {
        const auto start = std::chrono::steady_clock::now();
        const double processStart = ProcessSeconds();
        draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        processSeconds += ProcessSeconds() - processStart;
    }
    // 1.0 means a frame takes the whole frame period; the processor share counts every
    // thread, so that it stays meaningful on a busy machine.
    void Report(benchmark::State& state) const {
        const double frames = static_cast<double>(state.iterations());
        state.counters["share_of_49ms"] = seconds / frames / kFramePeriodSeconds;
        state.counters["cpu_share_of_49ms"] = processSeconds / frames / kFramePeriodSeconds;
    }
};

// The occlusion query entry points, for counting the pixels a frame draws.
struct QueryApi {
    void (*GenQueries)(int, unsigned int*) = nullptr;
    void (*DeleteQueries)(int, const unsigned int*) = nullptr;
    void (*BeginQuery)(unsigned int, unsigned int) = nullptr;
    void (*EndQuery)(unsigned int) = nullptr;
    void (*GetQueryObjectuiv)(unsigned int, unsigned int, unsigned int*) = nullptr;
    QueryApi() {
        GenQueries = reinterpret_cast<decltype(GenQueries)>(GlApi::Lookup("glGenQueries"));
        DeleteQueries = reinterpret_cast<decltype(DeleteQueries)>(GlApi::Lookup("glDeleteQueries"));
        BeginQuery = reinterpret_cast<decltype(BeginQuery)>(GlApi::Lookup("glBeginQuery"));
        EndQuery = reinterpret_cast<decltype(EndQuery)>(GlApi::Lookup("glEndQuery"));
        GetQueryObjectuiv = reinterpret_cast<decltype(GetQueryObjectuiv)>(GlApi::Lookup("glGetQueryObjectuiv"));
    }
    bool Complete() const { return GenQueries && DeleteQueries && BeginQuery && EndQuery && GetQueryObjectuiv; }
    // Pixels that `draw` writes past the depth test (copies between framebuffers count none).
    template <typename Draw>
    uint64_t SamplesPassed(Draw&& draw) const {
        unsigned int query = 0, samples = 0;
        GenQueries(1, &query);
        BeginQuery(GL_SAMPLES_PASSED, query);
        draw();
        EndQuery(GL_SAMPLES_PASSED);
        GetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        DeleteQueries(1, &query);
        return samples;
    }
};

// The frame of BM_RenderFrame1080p: `videoLayers` video layers among layers 1..20 (0: all
// 21 are pictures; 2: one replay of each tape, so that all three video textures are drawn).
struct BenchFrame {
    explicit BenchFrame(int64_t videoLayers) : stage(1920, 1080) {
        SceneEngine& e = *stage.engine;
        const std::string picture = stage.Put("picture.png", WritePng(512, 512, Gradient(512, 512, 7)));
        const std::string white = stage.Put("white.png", WritePng(16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF)));
        for (int i = 1; i <= 21; ++i) {
            Layer& layer = e.LayerAt(i);
            const bool video = i <= videoLayers;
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
    }
    void Draw() {
        SceneEngine& e = *stage.engine;
        ++frame;
        for (auto& quad : e.videoQuads) WriteVideoFrame(quad->videoTexture.get(), frame);
        e.AnimationTick();
        e.RenderFrame(TRUE, FALSE, FALSE);
        stage.Finish();
    }
    Stage stage;
    uint32_t frame = 0;
};

// Pixels the first frame of BenchFrame(0) draws, counted once.
uint64_t CompositorPixelsPerFrame() {
    static const uint64_t pixels = [] {
        BenchFrame frame(0);
        // The pixels of the frame as the listed order draws it.
        frame.stage.engine->drawInListedOrder = true;
        const QueryApi queries;
        if (!queries.Complete()) return uint64_t{0};
        return queries.SamplesPassed([&frame] { frame.Draw(); });
    }();
    return pixels;
}

// Arguments: video layers; 1 to draw in the listed order instead of the frame plan.
void BM_RenderFrame1080p(benchmark::State& state) {
    BenchFrame frame(state.range(0));
    frame.stage.engine->drawInListedOrder = state.range(1) != 0;
    // The rasteriser compiles its code for each new state on first use.
    frame.Draw();
    frame.Draw();
    FrameTimes times;
    for (auto _ : state) times.Measure([&frame] { frame.Draw(); });
    times.Report(state);
    if (state.range(0) == 0 && state.range(1) == 1) state.counters["pixels"] = static_cast<double>(CompositorPixelsPerFrame());
}
BENCHMARK(BM_RenderFrame1080p)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One program drawing a 512 x 512 picture (sampled as the compositor samples it) on
// full-screen quads given as x, y, z, u, v; for the floors.
struct FloorDrawing {
    FloorDrawing(uint32_t width, uint32_t height, const char* fragmentSource) {
        std::string error;
        window = GlOffscreenWindow::Create(width, height, &error);
        context = window ? GlContext::Create(window->Handle(), width, height) : nullptr;
        if (!context) return;
        const GlApi& gl = context->Api();
        static const char* const kVertex = R"(#version 120
attribute vec3 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;
void main() { gl_Position = vec4(aPosition, 1.0); vTexCoord = aTexCoord; }
)";
        auto compile = [&gl](unsigned int kind, const char* source) {
            const unsigned int shader = gl.CreateShader(kind);
            gl.ShaderSource(shader, 1, &source, nullptr);
            gl.CompileShader(shader);
            return shader;
        };
        vertex = compile(GL_VERTEX_SHADER, kVertex);
        fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
        program = gl.CreateProgram();
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        gl.BindAttribLocation(program, 0, "aPosition");
        gl.BindAttribLocation(program, 2, "aTexCoord");
        gl.LinkProgram(program);
        gl.UseProgram(program);
        gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);
        const std::vector<uint32_t> texels = Gradient(512, 512, 7);
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        this->width = width;
        this->height = height;
    }
    ~FloorDrawing() {
        if (!context) return;
        const GlApi& gl = context->Api();
        gl.DeleteBuffers(1, &buffer);
        gl.DeleteTextures(1, &texture);
        gl.DeleteProgram(program);
        gl.DeleteShader(vertex);
        gl.DeleteShader(fragment);
    }
    void SetVertices(const std::vector<float>& vertices) {
        const GlApi& gl = context->Api();
        gl.GenBuffers(1, &buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(vertices.size() * sizeof(float)), vertices.data(),
                      GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                               reinterpret_cast<void*>(3 * sizeof(float)));
        vertexCount = static_cast<int>(vertices.size() / 5);
    }
    // Clear, the quads, the copy to the window, the swap, and waiting for all of it.
    void Draw() {
        const GlApi& gl = context->Api();
        gl.BindFramebuffer(GL_FRAMEBUFFER, context->TargetFramebuffer());
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.DrawArrays(GL_TRIANGLES, 0, vertexCount);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, context->TargetFramebuffer());
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        context->SwapWindow();
        gl.Finish();
    }

    std::unique_ptr<GlOffscreenWindow> window;
    std::shared_ptr<GlContext> context;
    unsigned int vertex = 0, fragment = 0, program = 0, texture = 0, buffer = 0;
    int vertexCount = 0;
    uint32_t width = 0, height = 0;
};

// The floor: CompositorPixelsPerFrame() pixels of a 512 x 512 picture at half alpha,
// sampled as the compositor samples (linear, mirrored, no mipmaps), blended over the
// target and depth-tested, each quad nearer than the last; drawn as full-screen quads
// and one last band of rows, with one program, one vertex buffer and one draw call,
// after a clear of colour and depth, then copied to the window and swapped.
void BM_FloorFrame1080p(benchmark::State& state) {
    constexpr uint32_t kWidth = 1920, kHeight = 1080;
    const uint64_t pixels = CompositorPixelsPerFrame();
    FloorDrawing drawing(kWidth, kHeight, R"(#version 120
uniform sampler2D uTexture;
varying vec2 vTexCoord;
void main() { gl_FragColor = texture2D(uTexture, vTexCoord) * vec4(1.0, 1.0, 1.0, 0.5); }
)");
    if (!drawing.context || pixels == 0) {
        state.SkipWithError("no OpenGL context or no pixel count");
        return;
    }

    // Quads as triangle pairs: x, y, z, u, v. Full quads first, then rows from the bottom.
    const uint64_t screen = uint64_t{kWidth} * kHeight;
    const uint64_t fullQuads = pixels / screen;
    const double lastRows = static_cast<double>((pixels % screen + kWidth / 2) / kWidth);
    std::vector<float> vertices;
    auto quad = [&vertices](float top, float z) {
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, top}, {-1, -1}, {1, top}, {-1, top}};
        for (const auto& c : corners)
            vertices.insert(vertices.end(), {c[0], c[1], z, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    };
    for (uint64_t i = 0; i <= fullQuads; ++i) {
        const float z = 0.9f - 0.05f * static_cast<float>(i);
        quad(i < fullQuads ? 1.0f : static_cast<float>(-1.0 + 2.0 * lastRows / kHeight), z);
    }
    drawing.SetVertices(vertices);

    const GlApi& gl = drawing.context->Api();
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(0, 0, 0, 1);
    auto draw = [&drawing] { drawing.Draw(); };
    const QueryApi queries;
    const uint64_t drawn = queries.SamplesPassed(draw);
    draw();
    FrameTimes times;
    for (auto _ : state) times.Measure(draw);
    times.Report(state);
    state.counters["pixels"] = static_cast<double>(drawn);
}
BENCHMARK(BM_FloorFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The screen floor: one opaque full-screen quad of the picture, depth-tested, not blended.
struct ScreenFloor {
    ScreenFloor()
        : drawing(1920, 1080, R"(#version 120
uniform sampler2D uTexture;
varying vec2 vTexCoord;
void main() { gl_FragColor = texture2D(uTexture, vTexCoord); }
)") {
        if (!drawing.context) return;
        std::vector<float> vertices;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) vertices.insert(vertices.end(), {c[0], c[1], 0.5f, (c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        drawing.SetVertices(vertices);
        const GlApi& gl = drawing.context->Api();
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.Disable(GL_BLEND);
        gl.ClearColor(0, 0, 0, 1);
        drawing.Draw();
    }
    FloorDrawing drawing;
};

// Seconds of one screen-floor frame: the mean of 40, measured once.
double ScreenFloorSeconds() {
    static const double seconds = [] {
        ScreenFloor floor;
        if (!floor.drawing.context) return 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 40; ++i) floor.drawing.Draw();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 40;
    }();
    return seconds;
}

void BM_ScreenFloor1080p(benchmark::State& state) {
    ScreenFloor floor;
    if (!floor.drawing.context) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    FrameTimes times;
    for (auto _ : state) times.Measure([&floor] { floor.drawing.Draw(); });
    times.Report(state);
}
BENCHMARK(BM_ScreenFloor1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the demo show at 1920 x 1080 with the virtual camera, at 7, 14, ... 84 s of
// its 88.5 s loop: at each moment the same frame is drawn kDemoRepeats times by the plan
// and as many times in the listed order, alternately, each timed with its present and
// until the device has finished. Measured once, in one play of the show.
constexpr int kDemoRepeats = 6;

struct DemoSamples {
    std::vector<double> seconds[2], processSeconds[2];  // [0] plan, [1] listed order
    int skipped = 0, depthOnly = 0, movedAhead = 0;
    bool ok = false;
};

const DemoSamples& DemoFrames() {
    static const DemoSamples samples = [] {
        DemoSamples out;
        StoryboardOptions options;
        options.dataDir = LUMO_DEMO_DATA;
        options.width = 1920;
        options.height = 1080;
        options.seconds = 84;
        options.every = 7;
        options.camera = "virtual";
        options.seed = 7;
        options.onFrame = [&out](uint64_t ms, const FrameImage&, HWND) {
            SceneEngine* engine = SceneEngine::Instance();
            if (ms == 0 || !engine || !engine->device) return;
            auto* device = static_cast<GlGraphicsDevice*>(engine->device.get());
            const bool listedBefore = engine->drawInListedOrder;
            for (int mode : {0, 1}) {
                engine->drawInListedOrder = mode == 1;
                engine->RenderFrame(FALSE, FALSE, FALSE);  // settles textures and programs
                device->Finish();
            }
            for (int repeat = 0; repeat < kDemoRepeats; ++repeat)
                for (int mode : {0, 1}) {
                    engine->drawInListedOrder = mode == 1;
                    const auto start = std::chrono::steady_clock::now();
                    const double processStart = ProcessSeconds();
                    engine->RenderFrame(FALSE, FALSE, FALSE);
                    device->Finish();
                    out.seconds[mode].push_back(
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                    out.processSeconds[mode].push_back(ProcessSeconds() - processStart);
                    if (mode == 0 && repeat == 0) {
                        const FramePlan::Counts& counts = engine->framePlan.LastCounts();
                        out.skipped += counts.skipped;
                        out.depthOnly += counts.depthOnly;
                        out.movedAhead += counts.movedAhead;
                    }
                }
            engine->drawInListedOrder = listedBefore;
        };
        const StoryboardResult result = RunStoryboard(options);
        out.ok = result.exitCode == 0 && !out.seconds[0].empty();
        if (!out.ok) std::fprintf(stderr, "compositor_bench: the demo show did not play: %s\n", result.message.c_str());
        return out;
    }();
    return samples;
}

// Argument: 1 to draw in the listed order instead of the frame plan. Each iteration is
// one measured frame of DemoFrames(), in turn.
void BM_DemoFrame1080p(benchmark::State& state) {
    const double floorSeconds = ScreenFloorSeconds();
    const DemoSamples& samples = DemoFrames();
    const int mode = state.range(0) != 0 ? 1 : 0;
    if (!samples.ok || floorSeconds <= 0) {
        state.SkipWithError("no demo frames or no screen floor");
        return;
    }
    const std::vector<double>& seconds = samples.seconds[mode];
    size_t next = 0;
    double total = 0, processTotal = 0;
    for (auto _ : state) {
        const size_t i = next++ % seconds.size();
        state.SetIterationTime(seconds[i]);
        total += seconds[i];
        processTotal += samples.processSeconds[mode][i];
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["share_of_49ms"] = total / frames / kFramePeriodSeconds;
    state.counters["cpu_share_of_49ms"] = processTotal / frames / kFramePeriodSeconds;
    state.counters["vs_screen_floor"] = total / frames / floorSeconds;
    if (mode == 0) {
        state.counters["skipped"] = samples.skipped;
        state.counters["depth_only"] = samples.depthOnly;
        state.counters["moved_ahead"] = samples.movedAhead;
    }
}
BENCHMARK(BM_DemoFrame1080p)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(12 * kDemoRepeats)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

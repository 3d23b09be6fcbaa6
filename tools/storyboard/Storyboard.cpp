/*
 * Checks the options, then wires the saver to a virtual clock, a headless window system, a watched
 * GL system and an engine that traces its ticks. The clock is the shared state: the event loop
 * moves it, the camera takes its frame times from it, and the frame loop asks for play up to each
 * sampling moment. Each moment's picture is read from the device, handed to the callback, written
 * as a PNG and kept for the contact sheet. The objects refer to one another by reference or plain
 * pointer, so their order of declaration, and the early release of the window at the end, matter.
 */
#include "tools/storyboard/Storyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/EventLoop.h"
#include "app/SaverApp.h"
#include "app/SaverWindow.h"
#include "app/SaverWindowServices.h"
#include "app/VirtualClock.h"
#include "app/PowerPolicy.h"
#include "music/MusicPlayerFactory.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/posix/SystemClock.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "settings/StoreSettingsReader.h"
#include "tools/storyboard/ContactSheet.h"
#include "tools/storyboard/HeadlessWindowSystem.h"
#include "tools/storyboard/ProcessMemory.h"
#include "tools/storyboard/TraceWriter.h"
#include "tools/storyboard/TracingSceneEngine.h"
#include "tools/storyboard/VirtualClockCamera.h"
#include "tools/storyboard/WatchedGraphicsSystem.h"

namespace {

// The storyboard takes no lock, requests no power transition and opens no dialog.
class NoLock final : public InstanceLock {
public:
    bool Acquire(const std::string&) override { return true; }
};

class NoPowerTransition final : public PowerSystem {
public:
    bool EnablePowerPrivilege(PowerTransition) override { return false; }
    void SetSystemPowerState(PowerTransition, bool) override {}
};

// Returning no window is enough here, since RunStoryboard puts the saver window into the app
// itself and drives the loop directly.
class NoRunModes final : public RunModes {
public:
    void RunSettingsDialog() override {}
    void MinimizeWindowByTitle(const std::string&) override {}
    std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp&) override { return nullptr; }
    void SetCapture(SaverModeWindow&) override {}
    int RunMessageLoop() override { return 0; }
};

StoryboardResult Failure(int code, std::string message) {
    StoryboardResult result;
    result.exitCode = code;
    result.message = std::move(message);
    return result;
}

// The last presented frame of the engine's device.
bool ReadFrame(FrameImage& image) {
    SceneEngine* engine = SceneEngine::Instance();
    if (!engine || !engine->device) return false;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // The size check guards the copy below: the pixel count must match the reported width and
    // height, or the image would break its rule of width * height * 4 bytes.
    if (FAILED(engine->device->GetFrontBufferData(&pixels, &width, &height)) || pixels.size() != size_t{width} * height)
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.bgra.resize(pixels.size() * 4);
    // The 32-bit pixels are copied byte for byte with no channel swapped, so their order in memory
    // becomes the image's order.
    std::memcpy(image.bgra.data(), pixels.data(), image.bgra.size());
    return true;
}

// Shows play time beside the scene clock, which is ticks times 0.05: 2500 ms and 40 ticks give
// "2.5 s   scene 2.00 s". The two differ once the scene clock restarts.
std::string Caption(uint64_t ms, float ticks) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s   scene %.2f s", static_cast<double>(ms) / 1000.0,
                  static_cast<double>(ticks * 0.05f));
    return text;
}

}  // namespace

StoryboardResult RunStoryboard(const StoryboardOptions& options) {
    if (options.width <= 0 || options.height <= 0 || options.width > 8192 || options.height > 8192)
        return Failure(2, "--size wants WIDTHxHEIGHT up to 8192x8192");
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // rejected too; the same holds for the frame interval below.
    if (!(options.seconds >= 0.0) || options.seconds > 24.0 * 3600.0)
        return Failure(2, "--seconds wants 0 to 86400");
    // The lower bound also keeps the frame loop moving: 0.05 s becomes a step of 50 ms, whereas a
    // step rounded to 0 would never reach the end.
    if (!(options.every >= 0.05) || options.every > 3600.0) return Failure(2, "--every wants 0.05 to 3600");
    if (options.camera != "none" && options.camera != "virtual")
        return Failure(2, "--camera wants none or virtual");

    const HostPath paths(options.dataDir);
    // Opened only to find out early whether the top script can be read, so that a wrong folder is
    // reported as an argument error before any window is made.
    if (std::FILE* top = paths.OpenForReading(SceneEngine::kTopSceneScript)) {
        std::fclose(top);
    } else {
        return Failure(2, "no readable scenescript.txt in " + options.dataDir);
    }
    std::unique_ptr<TraceWriter> trace;
    if (!options.tracePath.empty()) {
        trace = std::make_unique<TraceWriter>(options.tracePath);
        if (!trace->IsOpen()) return Failure(2, "cannot write the trace " + options.tracePath);
    }
    if (!options.outDir.empty()) {
        // The error code keeps a failed creation from throwing; the directory test after it
        // decides, so a folder that already exists is fine.
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (!std::filesystem::is_directory(options.outDir)) return Failure(2, "cannot make the folder " + options.outDir);
    }

    // A given seed also serves as the calendar time, so a seeded run does not depend on the day it
    // is started.
    const int64_t calendar = options.seed ? static_cast<int64_t>(*options.seed) : SystemClock().CalendarSeconds();
    VirtualClock clock(0, calendar);
    HeadlessWindowSystem windows(clock, options.width, options.height, options.onDisplay);
    EventLoop loop(clock, windows);
    GlContextOptions glOptions;
    glOptions.pictureLoader = options.pictureLoader;
    GlGraphicsSystem gl(glOptions);
    // Set when reports are asked for, once the engine exists.
    std::function<void(StoryboardReport::Moment, GraphicsDevice*)> report;
    // The callback looks at `report` when it is called, not now: `report` is filled further down,
    // once the engine it reads from exists, and stays empty when no reports are wanted.
    WatchedGraphicsSystem graphics(gl, [&report](GraphicsDevice& device) {
        if (report) report(StoryboardReport::Moment::StartUp, &device);
    });
    std::unique_ptr<VirtualClockCamera> camera;
    if (options.camera == "virtual") camera = std::make_unique<VirtualClockCamera>(clock);
    SceneEnvironment environment;
    environment.paths = &paths;
    environment.graphics = &graphics;
    environment.prefetchPictures = options.prefetchPictures;
    environment.capture = camera.get();
    environment.camera = CameraSelection::Virtual();
    if (options.seed) {
        const unsigned int seed = *options.seed;
        environment.randomSeed = [seed] { return seed; };
    } else {
        // Without a seed the virtual calendar is asked at each call, so the value follows the play
        // time and not the real time.
        environment.randomSeed = [&clock] { return static_cast<unsigned int>(clock.CalendarSeconds()); };
    }
    if (options.verbose)
        environment.report = [](const std::string& line) {
            std::fprintf(stderr, "lumo-brivane-storyboard: %s\n", line.c_str());
        };
    SaverWindow* window = nullptr;
    // The engine is built before the window whose ticks it reads, so it captures the pointer
    // variable by reference and reads 0 while that is null.
    TracingSceneEngine engine(environment, trace.get(), [&window] { return window ? window->tickCount : 0.0f; });
    if (options.onReport) {
        report = [&](StoryboardReport::Moment moment, GraphicsDevice* device) {
            StoryboardReport state;
            state.moment = moment;
            state.ms = clock.NowMilliseconds();
            state.framesDrawn = engine.FramesDrawn();
            // A null device, or one of another kind, makes the cast yield null, and the report
            // then keeps its default object counts.
            if (const auto* glDevice = dynamic_cast<const GlGraphicsDevice*>(device))
                state.gl = glDevice->LiveObjects();
            const ProcessMemory memory = ProcessMemory::Read();
            state.peakRssKib = memory.peakKib;
            state.rssKib = memory.residentKib;
            options.onReport(state);
        };
        engine.WhenDeviceAlone([&](GraphicsDevice& device) {
            // A texture deleted while bound stays alive until the next bind; let it go so
            // that only the device's own objects count.
            device.SetTexture(0, nullptr);
            report(StoryboardReport::Moment::ShutDown, &device);
        });
    }
    PowerPolicy power(nullptr);
    // Settings from no store: every value its default.
    StoreSettingsReader settings(nullptr);
    MusicPlayerFactory music(nullptr, &paths);
    SaverWindowServices services{windows, loop, engine, power, settings, music};
    NoLock lock;
    NoPowerTransition transition;
    NoRunModes modes;
    SaverApp app(lock, transition, modes);
    app.saverWindow = std::make_unique<SaverWindow>(app, services);
    // A borrowed pointer: the app owns the window, so this one must be cleared when the app's is
    // reset.
    window = static_cast<SaverWindow*>(app.saverWindow.get());
    if (!window->StartSaver()) {
        // Released while the services it was given are still alive, and before the error text is
        // read from the window system.
        app.saverWindow.reset();
        return Failure(1, "cannot draw off-screen" + (windows.Error().empty() ? std::string() : ": " + windows.Error()));
    }
    loop.SetIdleHandler(&app);

    // Plays up to `limitMs`, handing the camera its frames as they fall due; true when
    // the saver ended.
    auto runUntil = [&](uint64_t limitMs) {
        for (;;) {
            const uint64_t next = camera ? std::min(limitMs, camera->NextDue()) : limitMs;
            if (loop.RunUntil(next)) return true;
            if (camera) camera->DeliverDue();
            if (next >= limitMs) return false;
        }
    };

    // Plays up to `limitMs` as runUntil does, stopping for the reports due on the way.
    std::vector<uint64_t> reportsDue = options.onReport ? options.reportAtMs : std::vector<uint64_t>();
    // `nextReport` only moves forward through the list, so the moments must be in ascending order;
    // a moment given twice is reported twice.
    std::sort(reportsDue.begin(), reportsDue.end());
    size_t nextReport = 0;
    auto playUntil = [&](uint64_t limitMs) {
        for (; nextReport < reportsDue.size() && reportsDue[nextReport] <= limitMs; ++nextReport) {
            if (runUntil(reportsDue[nextReport])) return true;
            // Looked up anew for each report, as the engine belongs to the saver and may be
            // absent; the report then goes out without a device.
            SceneEngine* shown = SceneEngine::Instance();
            report(StoryboardReport::Moment::Play, shown ? shown->device.get() : nullptr);
        }
        return runUntil(limitMs);
    };

    StoryboardResult result;
    std::vector<SheetFrame> sheet;
    const uint64_t endMs = static_cast<uint64_t>(std::llround(options.seconds * 1000.0));
    const uint64_t everyMs = static_cast<uint64_t>(std::llround(options.every * 1000.0));
    bool ended = false;
    // Both ends are sampled: 30 s at 1 s intervals gives 31 moments, from 0 to 30000 ms. The first
    // asks for play up to 0, which runs what is due at the very start.
    for (uint64_t at = 0; at <= endMs && !ended; at += everyMs) {
        ended = playUntil(at);
        if ((options.outDir.empty() && !options.onFrame) || ended) continue;
        SheetFrame frame;
        // A failed read costs only this moment's picture; play goes on.
        if (!ReadFrame(frame.image)) continue;
        if (options.onFrame) options.onFrame(at, frame.image, windows.Window());
        if (options.outDir.empty()) continue;
        // The name carries the animation tick count, the same number as `tick` in the trace, so a
        // picture can be matched to its line. Two moments with no tick between them share a name,
        // and the later one replaces the earlier.
        WritePng(frame.image, options.outDir + "/frame-" + std::to_string(engine.Ticks()) + ".png");
        frame.caption = Caption(at, window->tickCount);
        ++result.framesWritten;
        if (!frame.image.IsUniform()) ++result.framesWithContent;
        // The image moves into the sheet here, so everything that needs it has to come before.
        sheet.push_back(std::move(frame));
    }
    // Covers the rest when the length is no multiple of the interval: 2.5 s at 1 s intervals
    // samples last at 2000 ms and still plays to 2500.
    if (!ended) playUntil(endMs);
    result.ticks = static_cast<int>(engine.Ticks());

    // The window goes first: its shut-down deletes the engine before the drawing surface.
    app.saverWindow.reset();
    // The engine's tick reader still refers to this variable, and null makes it return 0 instead
    // of reading the deleted window.
    window = nullptr;
    if (!sheet.empty() && !WriteContactSheet(sheet, options.outDir + "/storyboard.png"))
        return Failure(1, "cannot write " + options.outDir + "/storyboard.png");
    return result;
}

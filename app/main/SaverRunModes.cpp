#include "app/main/SaverRunModes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

#include "app/EventLoop.h"
#include "app/IdleWatcher.h"
#include "app/FrameStats.h"
#include "app/SaverWindow.h"
#include "app/SceneEngineHost.h"
#include "app/ShowHandOver.h"
#include "app/PowerPolicy.h"
#include "app/ScreenLayout.h"
#include "app/main/FrameTimingEngine.h"
#include "app/main/SettingsDialogLoader.h"
#include "music/MusicPlayerFactory.h"
#include "platform/dbus/DesktopSessionBus.h"
#include "platform/dbus/LinuxPowerReadings.h"
#include "platform/dbus/LogindSleepWatcher.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gst/GstAudioSystem.h"
#include "platform/gst/GstCaptureSystem.h"
#include "platform/posix/EndSignals.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/SystemClock.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/x11/XscreensaverDaemon.h"
#include "settings/SettingsDialog.h"
#include "scene/SceneEngine.h"
#include "settings/StoreSettingsReader.h"

namespace {

// Says on standard error why something was not used, when asked to.
std::function<void(const std::string&)> VerboseReport(bool verbose) {
    if (!verbose) return {};
    return [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: %s\n", line.c_str()); };
}

// The desktop's sound output, or the sink element $LUMO_BRIVANE_AUDIO_SINK names.
GstAudioOptions AudioOptionsFor(bool verbose) {
    GstAudioOptions options;
    options.sink = GstAudioSystem::SinkFromEnvironment();
    if (verbose)
        options.report = [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: music: %s\n", line.c_str()); };
    return options;
}

// OpenGL with the picture loader unless the environment turns it off.
GlContextOptions GraphicsOptionsFor(bool verbose) {
    GlContextOptions options;
    options.pictureLoader = GlGraphicsSystem::PictureLoaderFromEnvironment();
    options.report = VerboseReport(verbose);
    return options;
}

// The power settings of the desktop, logind and UPower. A hack drawing into the window
// of xscreensaver's daemon takes the daemon's timeout and counts as a running screen
// saver; one started by another launcher (xss-lock with xsecurelock starts it when the
// X server's own saver turns on) keeps the X server's readings.
LinuxPowerOptions PowerOptionsFor(const SaverRunModes::Options& saver) {
    LinuxPowerOptions options;
    options.report = VerboseReport(saver.verbose);
    options.hackMode = saver.hackWindow != 0 && XscreensaverDaemon::Runs();
    if (saver.verbose && saver.hackWindow != 0)
        std::fprintf(stderr, "lumo-brivane: power: %s\n",
                     options.hackMode ? "xscreensaver's daemon runs: its timeout and a running screen saver"
                                      : "no xscreensaver daemon: the X server's screen-saver readings");
    // Started by the idle watcher: its delay is the screen-saver timeout.
    options.idleWatcherSeconds = IdleWatcher::ParseDelay(std::getenv(IdleWatcher::kDelayVariable));
    return options;
}

// Says on standard error what failed, always.
void Warn(const std::string& line) { std::fprintf(stderr, "lumo-brivane: %s\n", line.c_str()); }

// The show's end handed to the desktop: its show time, and the lock at the person's end.
ShowHandOver::Options HandOverOptionsFor(const SaverRunModes::Options& saver, std::function<bool()> personEnded) {
    ShowHandOver::Options options;
    options.showSeconds = saver.showSeconds;
    options.lock = saver.lock;
    // Started by the idle watcher: the session had been idle its delay.
    options.idleAtStart = IdleWatcher::ParseDelay(std::getenv(IdleWatcher::kDelayVariable)).value_or(0);
    options.desktop = [] { return std::make_unique<DesktopSessionBus>(DesktopSessionBus::Options{}); };
    options.personEnded = std::move(personEnded);
    options.sleep = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    options.report = VerboseReport(saver.verbose);
    options.warn = Warn;
    return options;
}

// The camera that --camera names.
CameraSelection SelectionFor(const std::string& option) {
    if (option.empty()) return CameraSelection::BuiltIn();
    if (option == "any") return CameraSelection::First();
    if (option == "virtual") return CameraSelection::Virtual();
    return CameraSelection::Named(option);
}

GstCaptureOptions CaptureOptionsFor(const std::string& option, bool verbose) {
    GstCaptureOptions options;
    options.virtualCamera = option == "virtual";
    // GStreamer starts, the camera graph's plugins load and the cameras are probed beside
    // the window's and the drawing context's start, off the way to the first frame.
    options.startEarly = true;
    if (verbose)
        options.report = [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: camera: %s\n", line.c_str()); };
    return options;
}

// The per-user lock of the copy that streams the camera, plays the music and arms the
// power timer when several copies run at once.
constexpr const char* kDeviceLockName = "LUMO Brivane Screen Saver camera";

// A capture system with no video input: the copies that do not hold the device lock
// show the placeholders, as without a camera.
class NoCameraSystem final : public CaptureSystem {
public:
    HRESULT CreateFilterGraph(std::unique_ptr<FilterGraph>*) override { return E_FAIL; }
    HRESULT EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) override {
        if (devices) devices->clear();
        return S_FALSE;
    }
    HRESULT CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>*) override { return E_FAIL; }
};

// The engine's environment with the OpenGL drawing library and the camera.
SceneEnvironment WithPlatform(SceneEnvironment environment, GraphicsSystem* graphics, CaptureSystem* capture,
                              SettingsReader* cameraSettings, const std::string& camera) {
    environment.graphics = graphics;
    environment.capture = capture;
    environment.cameraSettings = cameraSettings;
    environment.camera = SelectionFor(camera);
    return environment;
}

}  // namespace

// Everything saver mode runs on, made when saver mode starts.
struct SaverRunModes::Saver {
    Saver(const Options& options, const SceneEnvironment& environment)
        : devices(!options.shareDevices || deviceLock.Acquire(kDeviceLockName)),
          capture(devices && options.camera != "none"
                      ? std::unique_ptr<CaptureSystem>(
                            std::make_unique<GstCaptureSystem>(CaptureOptionsFor(options.camera, options.verbose)))
                      : std::make_unique<NoCameraSystem>()),
          windows(clock, options.windowWidth, options.windowHeight),
          handOver(windows, clock, HandOverOptionsFor(options, [this] {
                       // Not an end signal, not the power timer: Escape, the button, the
                       // screen taken away.
                       return !EndSignals::Received() && !(window && window->standbyRequested);
                   })),
          loop(clock, handOver),
          graphics(GraphicsOptionsFor(options.verbose)),
          cameraSettings(options.registry),
          engine(WithPlatform(environment, &graphics, capture.get(), &cameraSettings, options.camera)),
          frameStats(SaverWindow::kFramePeriod),
          timedEngine(engine, options.stats ? &frameStats : nullptr),
          powerReadings(devices && options.powerTimer
                            ? std::make_unique<LinuxPowerReadings>(PowerOptionsFor(options))
                            : nullptr),
          power(powerReadings.get(), VerboseReport(options.verbose)),
          settings(options.registry),
          audio(devices ? std::make_unique<GstAudioSystem>(AudioOptionsFor(options.verbose)) : nullptr),
          music(audio.get(), environment.paths, VerboseReport(options.verbose)),
          services{handOver, loop, timedEngine, power, settings, music},
          sleep([this] { windows.PostSuspendNotice(); }) {
        if (options.verbose && options.shareDevices && !deviceLock.Problem().empty())
            std::fprintf(stderr, "lumo-brivane: runs without the camera lock: %s\n", deviceLock.Problem().c_str());
        if (options.verbose && !devices)
            std::fprintf(stderr,
                         "lumo-brivane: another copy shows the camera, plays the music and keeps the power timer: "
                         "this one runs without them\n");
        if (options.verbose && devices && !options.powerTimer)
            std::fprintf(stderr, "lumo-brivane: no power timer: a preview or trying-out window\n");
        if (options.verbose && !sleep.Active())
            std::fprintf(stderr, "lumo-brivane: no suspend notice: logind is not on the system bus\n");
        if (options.hackWindow != 0) windows.UseForeignWindow(options.hackWindow);
        if (options.monitor >= 0) monitorFound = windows.UseMonitor(options.monitor);
    }

    // Held for the whole run by the copy that uses the camera, the music and the power.
    FlockInstanceLock deviceLock;
    bool devices;
    // First made, so that GStreamer starts, its plugins load and the cameras are probed
    // while the window system starts.
    std::unique_ptr<CaptureSystem> capture;
    SystemClock clock;
    SdlWindowSystem windows;
    ShowHandOver handOver;
    EventLoop loop;
    GlGraphicsSystem graphics;
    StoreSettingsReader cameraSettings;
    SceneEngineHost engine;
    FrameStats frameStats;
    FrameTimingEngine timedEngine;
    std::unique_ptr<LinuxPowerReadings> powerReadings;
    PowerPolicy power;
    StoreSettingsReader settings;
    std::unique_ptr<GstAudioSystem> audio;
    MusicPlayerFactory music;
    SaverWindowServices services;
    // Last made, first gone: it calls into the window system from its own thread.
    LogindSleepWatcher sleep;
    SaverWindow* window = nullptr;
    bool monitorFound = true;
};

SaverRunModes::SaverRunModes(const Options& options, SceneEnvironment environment)
    : options_(options), environment_(std::move(environment)) {}

SaverRunModes::~SaverRunModes() = default;

void SaverRunModes::RunSettingsDialog() {
    std::string error;
    const std::unique_ptr<SettingsDialogWindow> view =
        SettingsDialogLoader::CreateWindow(options_.settingsModule, options_.localeDir, options_.iconPath, &error);
    if (!view) {
        std::fprintf(stderr, "lumo-brivane: cannot show the settings: %s\n", error.c_str());
        settingsFailed_ = true;
        return;
    }
    // SIGTERM, SIGINT or SIGHUP closes the dialog as Cancel does.
    view->CancelWhenReadable(EndSignals::Descriptor());
    SettingsDialog dialog(options_.registry, *view);
    view->RunModal(dialog);
}

void SaverRunModes::MinimizeWindowByTitle(const std::string& utf8Title) {
    // Saver mode starts here: the window system comes up with the launcher lookup.
    StartWindowSystem().windows.MinimizeWindowByTitle(utf8Title);
}

SaverRunModes::Saver& SaverRunModes::StartWindowSystem() {
    if (!saver_) saver_ = std::make_unique<Saver>(options_, environment_);
    return *saver_;
}

std::unique_ptr<SaverModeWindow> SaverRunModes::CreateSaverWindow(SaverApp& app) {
    Saver& saver = StartWindowSystem();
    app_ = &app;
    if (!saver.windows.Ready()) {
        if (options_.verbose)
            std::fprintf(stderr, "lumo-brivane: no display: %s\n", saver.windows.InitError().c_str());
        return nullptr;
    }
    if (!saver.monitorFound) {
        if (options_.verbose) std::fprintf(stderr, "lumo-brivane: no monitor %d\n", options_.monitor);
        return nullptr;
    }
    auto window = std::make_unique<SaverWindow>(app, saver.services);
    saver.window = window.get();
    saver.windows.SetResizeHandler([this](int32_t width, int32_t height) { Resize(width, height); });
    return window;
}

void SaverRunModes::Resize(int32_t width, int32_t height) {
    if (!saver_ || !saver_->window || !saver_->window->GetSafeHwnd()) return;
    if (options_.verbose)
        std::fprintf(stderr, "lumo-brivane: the window is now %dx%d: the show is laid out again\n", width, height);
    SaverWindow& window = *saver_->window;
    // The layout class and the button's place, as at start.
    DefaultButtonPlace(width, height, window.buttonX, window.buttonY);
    window.ApplyScreenLayout();
    SceneEngine* engine = SceneEngine::Instance();
    if (!engine || !engine->device) return;
    // The back buffer and the off-screen target at the new size, then the view; the
    // layers stay as they are.
    engine->presentParameters.BackBufferWidth = static_cast<uint32_t>(width);
    engine->presentParameters.BackBufferHeight = static_cast<uint32_t>(height);
    engine->device->Reset(&engine->presentParameters);
    engine->SetupView(window.layoutClass);
    window.renderRequested = 1;
}

void SaverRunModes::SetCapture(SaverModeWindow&) {
    if (saver_ && saver_->window) saver_->windows.CapturePointer(saver_->window->GetSafeHwnd());
}

int SaverRunModes::RunMessageLoop() {
    if (!saver_) return 0;
    saver_->loop.SetIdleHandler(app_);
    if (options_.verbose && saver_->window) {
        // The power timer as the saver armed it, so a user sees when the machine sleeps.
        const HWND hwnd = saver_->window->GetSafeHwnd();
        const TimerQueue& timers = saver_->loop.Timers();
        for (const auto& [id, action] : {std::pair{STANDBY_TIMER, "suspend"}, std::pair{HIBERNATE_TIMER, "hibernate"}})
            if (const auto period = timers.Period(hwnd, id))
                std::fprintf(stderr, "lumo-brivane: power timer: %s in %u ms\n", action, *period);
    }
    const int code = saver_->loop.Run();
    if (options_.stats) {
        timespec cpu{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const double cpuMs = static_cast<double>(cpu.tv_sec) * 1000.0 + static_cast<double>(cpu.tv_nsec) / 1e6;
        std::fprintf(stderr, "%s\n", saver_->frameStats.Line(cpuMs).c_str());
    }
    return code;
}

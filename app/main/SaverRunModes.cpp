#include "app/main/SaverRunModes.h"

#include <cstdio>

#include "app/EventLoop.h"
#include "app/SaverWindow.h"
#include "app/SceneEngineHost.h"
#include "app/PowerPolicy.h"
#include "music/MusicPlayerFactory.h"
#include "platform/dbus/LinuxPowerReadings.h"
#include "platform/dbus/LogindSleepWatcher.h"
#include "platform/gl/GlGraphicsSystem.h"
#include "platform/gst/GstAudioSystem.h"
#include "platform/gtk/GtkSettingsDialog.h"
#include "platform/gst/GstCaptureSystem.h"
#include "platform/posix/SystemClock.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "settings/SettingsDialog.h"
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

// The power settings of the desktop, logind and UPower.
LinuxPowerOptions PowerOptionsFor(bool verbose) {
    LinuxPowerOptions options;
    options.report = VerboseReport(verbose);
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
    if (verbose)
        options.report = [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: camera: %s\n", line.c_str()); };
    return options;
}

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
        : windows(clock, options.windowWidth, options.windowHeight),
          loop(clock, windows),
          capture(CaptureOptionsFor(options.camera, options.verbose)),
          cameraSettings(options.registry),
          engine(WithPlatform(environment, &graphics, &capture, &cameraSettings, options.camera)),
          powerReadings(PowerOptionsFor(options.verbose)),
          power(&powerReadings, VerboseReport(options.verbose)),
          settings(options.registry),
          audio(AudioOptionsFor(options.verbose)),
          music(&audio, environment.paths, VerboseReport(options.verbose)),
          services{windows, loop, engine, power, settings, music},
          sleep([this] { windows.PostSuspendNotice(); }) {
        if (options.verbose && !sleep.Active())
            std::fprintf(stderr, "lumo-brivane: no suspend notice: logind is not on the system bus\n");
    }

    SystemClock clock;
    SdlWindowSystem windows;
    EventLoop loop;
    GlGraphicsSystem graphics;
    GstCaptureSystem capture;
    StoreSettingsReader cameraSettings;
    SceneEngineHost engine;
    LinuxPowerReadings powerReadings;
    PowerPolicy power;
    StoreSettingsReader settings;
    GstAudioSystem audio;
    MusicPlayerFactory music;
    SaverWindowServices services;
    // Last made, first gone: it calls into the window system from its own thread.
    LogindSleepWatcher sleep;
    SaverWindow* window = nullptr;
};

SaverRunModes::SaverRunModes(const Options& options, SceneEnvironment environment)
    : options_(options), environment_(std::move(environment)) {}

SaverRunModes::~SaverRunModes() = default;

void SaverRunModes::RunSettingsDialog() {
    std::string error;
    if (!GtkSettingsDialog::Initialize(&error)) {
        std::fprintf(stderr, "lumo-brivane: cannot show the settings: %s\n", error.c_str());
        settingsFailed_ = true;
        return;
    }
    GtkSettingsDialog view(options_.localeDir, options_.iconPath);
    SettingsDialog dialog(options_.registry, view);
    view.RunModal(dialog);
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
    auto window = std::make_unique<SaverWindow>(app, saver.services);
    saver.window = window.get();
    return window;
}

void SaverRunModes::SetCapture(SaverModeWindow&) {
    if (saver_ && saver_->window) saver_->windows.CapturePointer(saver_->window->GetSafeHwnd());
}

int SaverRunModes::RunMessageLoop() {
    if (!saver_) return 0;
    saver_->loop.SetIdleHandler(app_);
    return saver_->loop.Run();
}

// The executable's run modes: saver mode on the SDL window system with the real clock,
// the event loop and the saver window, or as an xscreensaver hack in the daemon's
// window (following its size); settings mode with the dialog of the settings-dialog
// module, loaded only then.
#pragma once

#include <memory>
#include <string>

#include "app/DesktopRules.h"
#include "app/SaverApp.h"
#include "scene/SceneEnvironment.h"

class Registry;

class SaverRunModes final : public RunModes {
public:
    struct Options {
        int windowWidth = 0;  // a trying-out window of this size; 0: full screen
        int windowHeight = 0;
        bool verbose = false;
        // Hack mode: the X window the daemon gave to draw into; 0: a window of our own.
        unsigned long hackWindow = 0;
        // Copies that may run at once (one per screen) share the camera, the music and
        // the power timer: only the copy holding the per-user device lock uses them.
        bool shareDevices = false;
        // One of several copies, each covering one monitor: this one covers monitor
        // `monitor` (0-based); -1: the whole screen.
        int monitor = -1;
        // False: no power timer is ever armed.
        bool powerTimer = true;
        // --show-for: the show ends after this many seconds and the screen goes back to
        // the desktop's blank; 0: until the person ends it.
        int showSeconds = 0;
        // How the person's end of the show locks the session.
        LockChoice lock = LockChoice::AsDesktop;
        // --stats: at the end of saver mode, one line on how smoothly frames came.
        bool stats = false;
        // --camera: empty for the built-in camera, "any", "virtual", or a device name.
        std::string camera;
        // The per-user settings store; must outlive the run modes. Null: every setting
        // its default.
        Registry* registry = nullptr;
        // The settings dialog's translations (<dir>/<language>/LC_MESSAGES) and icon.
        std::string localeDir;
        std::string iconPath;
        // The settings-dialog module's absolute path (SettingsDialogLoader::ModulePath).
        std::string settingsModule;
    };

    // `environment` is what the scene engine is created with; what it points to must
    // outlive this object.
    SaverRunModes(const Options& options, SceneEnvironment environment);
    ~SaverRunModes() override;

    // Loads the settings-dialog module and shows the dialog modally; when the module is
    // missing or unusable, or there is no display, it says why in one line and
    // SettingsFailed() is true afterwards.
    void RunSettingsDialog() override;
    bool SettingsFailed() const { return settingsFailed_; }
    void MinimizeWindowByTitle(const std::string& utf8Title) override;
    std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp& app) override;
    void SetCapture(SaverModeWindow& window) override;
    int RunMessageLoop() override;

private:
    struct Saver;
    Saver& StartWindowSystem();
    // The daemon's window changed size: the saver takes the new size as at start.
    void Resize(int32_t width, int32_t height);

    Options options_;
    SceneEnvironment environment_;
    std::unique_ptr<Saver> saver_;
    SaverApp* app_ = nullptr;
    bool settingsFailed_ = false;
};

// The executable's run modes: saver mode on the SDL window system with the real clock,
// the event loop and the saver window; settings mode until its dialog exists.
#pragma once

#include <memory>
#include <string>

#include "app/SaverApp.h"
#include "scene/SceneEnvironment.h"

class Registry;

class SaverRunModes final : public RunModes {
public:
    struct Options {
        int windowWidth = 0;  // a trying-out window of this size; 0: full screen
        int windowHeight = 0;
        bool verbose = false;
        // --camera: empty for the built-in camera, "any", "virtual", or a device name.
        std::string camera;
        // The per-user settings store; must outlive the run modes. Null: every setting
        // its default.
        Registry* registry = nullptr;
        // The settings dialog's translations (<dir>/<language>/LC_MESSAGES) and icon.
        std::string localeDir;
        std::string iconPath;
    };

    // `environment` is what the scene engine is created with; what it points to must
    // outlive this object.
    SaverRunModes(const Options& options, SceneEnvironment environment);
    ~SaverRunModes() override;

    // Shows the settings dialog modally on GTK; without a display it says why and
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

    Options options_;
    SceneEnvironment environment_;
    std::unique_ptr<Saver> saver_;
    SaverApp* app_ = nullptr;
    bool settingsFailed_ = false;
};

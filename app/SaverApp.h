// The application object: single-instance lock, run mode from the first argument,
// saver start-up, and the power transition at exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/IdleHandler.h"
#include "platform/InstanceLock.h"
#include "platform/PowerSystem.h"
#include "platform/WinTypes.h"

class SaverApp;

// What the application object needs of the saver window.
class SaverModeWindow {
public:
    virtual ~SaverModeWindow() = default;
    // Starts every subsystem in order; TRUE when the saver is running.
    virtual BOOL StartSaver() = 0;
    // The idle action of the power scheme, as the start-up stored it.
    virtual int32_t PowerAction() const = 0;
    // The idle pass: draws the frame the frame timer asked for, if one is due.
    virtual void RenderRequestedFrame() = 0;
};

// The components the run modes reach. The executable wires each to its real backend.
class RunModes {
public:
    virtual ~RunModes() = default;
    // Settings mode: runs the settings dialog modally, with no owner window.
    virtual void RunSettingsDialog() = 0;
    // Asks the window system to minimise the top-level window titled `utf8Title`, if one
    // exists.
    virtual void MinimizeWindowByTitle(const std::string& utf8Title) = 0;
    // Saver mode: a new saver window object whose destruction reports to `app`.
    virtual std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp& app) = 0;
    // Sends all pointer input to the saver window.
    virtual void SetCapture(SaverModeWindow& window) = 0;
    // Runs the message loop until the quit message; returns its exit code.
    virtual int RunMessageLoop() = 0;
};

class SaverApp : public IdleHandler {
public:
    // The name of the single-instance lock.
    static constexpr const char* kMutexName = "LUMO Brivane Screen Saver";
    // The launcher's window title (UTF-8).
    static constexpr const char* kLauncherTitle = "\u30EB\u30E2\u30E1\u30CB\u30E5\u30FC";

    enum class Mode { None, AlreadyRunning, Settings, Preview, Saver, Unknown };

    SaverApp(InstanceLock& lock, PowerSystem& power, RunModes& modes);
    ~SaverApp() override;

    // `arguments` are the command-line arguments after the program name, options
    // already taken out. TRUE lets the message loop run.
    BOOL InitInstance(const std::vector<std::string>& arguments);
    // The process exit code; performs the power transition asked for.
    int ExitInstance();
    // InitInstance, the message loop when a saver window runs, then ExitInstance.
    int Run(const std::vector<std::string>& arguments);
    // The idle pass of the message loop: the saver window's requested frame, then the
    // loop's own idle housekeeping.
    BOOL OnIdle(int32_t count) override;

    // Stores the action to perform at exit; the saver window calls it while it is
    // destroyed.
    void SetPowerAction(const int32_t& action) { powerAction = action; }

    // Whether `argument` is the switch `letter`: an optional leading '-' or '/', then one
    // character compared without regard to case; the rest is ignored.
    static BOOL IsSwitch(const std::string& argument, const std::string& letter);

    // The mode InitInstance chose (for the executable's messages).
    Mode LastMode() const { return mode_; }

    std::unique_ptr<SaverModeWindow> saverWindow;
    int32_t powerAction = 0;

private:
    InstanceLock& lock_;
    PowerSystem& power_;
    RunModes& modes_;
    Mode mode_ = Mode::None;
    int quitCode_ = 0;
};

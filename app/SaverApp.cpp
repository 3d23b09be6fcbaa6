/*
 * Runs the process from its first argument to its exit code. InitInstance takes the lock and picks
 * the mode, and Run enters the message loop only if that left a saver window. While the loop runs,
 * OnIdle draws requested frames and the window's destruction may overwrite powerAction.
 * ExitInstance therefore has to come last, as it acts on the value left there.
 */
#include "app/SaverApp.h"

#include "app/EventLoop.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

SaverApp::SaverApp(InstanceLock& lock, PowerSystem& power, RunModes& modes)
    : lock_(lock), power_(power), modes_(modes) {}

SaverApp::~SaverApp() = default;

BOOL SaverApp::IsSwitch(const std::string& argument, const std::string& letter) {
    size_t i = 0;
    // One prefix character is skipped, so "s", "-S" and "/saver" all match "s", while a lone "-"
    // matches nothing.
    if (!argument.empty() && (argument[0] == '-' || argument[0] == '/')) i = 1;
    if (i >= argument.size() || letter.empty()) return FALSE;
    return Lower(argument[i]) == Lower(letter[0]) ? TRUE : FALSE;
}

BOOL SaverApp::InitInstance(const std::vector<std::string>& arguments) {
    // A second copy ends at once, whatever its mode.
    if (!lock_.Acquire(kMutexName)) {
        mode_ = Mode::AlreadyRunning;
        return FALSE;
    }
    const std::string first = arguments.empty() ? std::string() : arguments[0];
    if (arguments.empty() || IsSwitch(first, "c")) {
        mode_ = Mode::Settings;
        modes_.RunSettingsDialog();
        return FALSE;
    }
    if (IsSwitch(first, "p")) {
        // Nothing is drawn into the preview area; with no window the loop ends at once.
        mode_ = Mode::Preview;
        return TRUE;
    }
    if (IsSwitch(first, "s")) {
        mode_ = Mode::Saver;
        modes_.MinimizeWindowByTitle(kLauncherTitle);
        saverWindow = modes_.CreateSaverWindow(*this);
        if (!saverWindow || !saverWindow->StartSaver()) {
            // Destroys the window before powerAction is taken from it, so a failed start leads to
            // no power transition at exit.
            saverWindow.reset();
            return FALSE;
        }
        // Only provisional: a window that ends for any reason but its power timer sets this back
        // to 0 through SetPowerAction.
        powerAction = saverWindow->PowerAction();
        modes_.SetCapture(*saverWindow);
        return TRUE;
    }
    mode_ = Mode::Unknown;
    return FALSE;
}

int SaverApp::Run(const std::vector<std::string>& arguments) {
    // Preview answers TRUE but has no window, so it skips the loop and exits with quitCode_ still
    // 0.
    if (InitInstance(arguments) && saverWindow) quitCode_ = modes_.RunMessageLoop();
    return ExitInstance();
}

BOOL SaverApp::OnIdle(int32_t count) {
    if (saverWindow) saverWindow->RenderRequestedFrame();
    return EventLoop::BaseOnIdle(count);
}

int SaverApp::ExitInstance() {
    if (powerAction != 2 && powerAction != 3) return quitCode_;
    const PowerTransition transition =
        powerAction == 2 ? PowerTransition::Standby : PowerTransition::Hibernate;
    // Without the right to do it, the saver ends quietly and the machine stays awake.
    if (!power_.EnablePowerPrivilege(transition)) return 0;
    power_.SetSystemPowerState(transition, false);
    return quitCode_;
}

// A saver window on fakes and a virtual clock, at 1024 × 768 unless a test changes the
// screen before starting it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/EventLoop.h"
#include "app/PowerPolicy.h"
#include "app/SaverApp.h"
#include "app/SaverWindow.h"
#include "app/VirtualClock.h"
#include "scene/HostPath.h"
#include "platform/fake/CallLog.h"
#include "platform/fake/FakeInstanceLock.h"
#include "music/MusicPlayerFactory.h"
#include "platform/fake/FakeAudioSystem.h"
#include "platform/fake/FakePowerReadings.h"
#include "platform/fake/FakePowerSystem.h"
#include "platform/fake/FakeSceneEngine.h"
#include "platform/fake/FakeSettingsReader.h"
#include "platform/fake/FakeWindowSystem.h"

// Run modes that make the saver window on the fixture's fakes.
class FixtureRunModes final : public RunModes {
public:
    explicit FixtureRunModes(const SaverWindowServices& services) : services_(services) {}
    void RunSettingsDialog() override {}
    void MinimizeWindowByTitle(const std::string& title) override { services_.windows.MinimizeWindowByTitle(title); }
    std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp& app) override {
        auto window = std::make_unique<SaverWindow>(app, services_);
        created = window.get();
        return window;
    }
    void SetCapture(SaverModeWindow&) override {
        if (created) services_.windows.CapturePointer(created->GetSafeHwnd());
    }
    int RunMessageLoop() override { return services_.loop.Run(); }

    SaverWindow* created = nullptr;

private:
    SaverWindowServices services_;
};

class SaverWindowFixture : public ::testing::Test {
protected:
    SaverWindowFixture() {
        loop.SetIdleHandler(&app);
        audio.script.log = &log;
    }

    // Starts saver mode as the application does; the window is `window()` afterwards.
    BOOL StartSaverMode() {
        const BOOL started = app.InitInstance({"/s"});
        return started;
    }
    SaverWindow& window() { return *modes.created; }
    HWND hwnd() { return modes.created->GetSafeHwnd(); }
    bool WindowExists() { return modes.created && modes.created->GetSafeHwnd() != nullptr; }

    // Sends `message` to the window at once, as the loop would dispatch it.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        Message m;
        m.hwnd = hwnd();
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        return window().WindowProc(m);
    }
    LRESULT SendMouse(UINT message, int32_t x, int32_t y) { return Send(message, 0, MAKELPARAM(x, y)); }
    LRESULT SendWindowPos(int32_t cx, int32_t cy) {
        Message m;
        m.hwnd = hwnd();
        m.message = WM_WINDOWPOSCHANGING;
        m.windowPos.cx = cx;
        m.windowPos.cy = cy;
        return window().WindowProc(m);
    }
    // Dispatches what is waiting now (a posted WM_CLOSE closes the window).
    void Pump() { loop.RunUntil(clock.NowMilliseconds()); }
    bool TimerSet(UINT id) { return loop.Timers().IsSet(hwnd(), id); }
    bool TimerSetOn(SaverWindow& w, UINT id) { return loop.Timers().IsSet(w.GetSafeHwnd(), id); }

    CallLog log;
    VirtualClock clock;
    FakeWindowSystem windows{clock, &log};
    EventLoop loop{clock, windows};
    FakeSceneEngine engine{&log};
    FakePowerReadings powerReadings{&log};
    PowerPolicy power{&powerReadings};
    FakeSettingsReader settings{&log};
    FakeAudioSystem audio;
    HostPath paths{"/nonexistent-data"};
    MusicPlayerFactory music{&audio, &paths};
    SaverWindowServices services{windows, loop, engine, power, settings, music};
    FixtureRunModes modes{services};
    FakeInstanceLock lock;
    FakePowerSystem powerSystem;
    SaverApp app{lock, powerSystem, modes};
};

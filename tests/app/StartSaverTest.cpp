// The start-up order, its failure paths, and the shut-down sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/SaverWindowFixture.h"

namespace {

// Adds two ways to read the fixture's log: LogFrom for checking a sequence through to the end of
// the log, Logged for whether one call happened, whatever came around it.
class StartSaverTest : public SaverWindowFixture {
protected:
    // The log from the first entry equal to `from` on.
    std::vector<std::string> LogFrom(const std::string& from) {
        // When `from` was never logged, find returns end() and the result is an empty vector, so a
        // comparison with an expected list fails as an ordinary mismatch.
        const auto it = std::find(log.entries.begin(), log.entries.end(), from);
        return std::vector<std::string>(it, log.entries.end());
    }
    // Compares whole entries, arguments included: "LoadSceneScript 0" is found only by that full
    // text. A search that ignores the argument needs a prefix test such as rfind(..., 0) == 0.
    bool Logged(const std::string& entry) {
        return std::find(log.entries.begin(), log.entries.end(), entry) != log.entries.end();
    }
};

TEST_F(StartSaverTest, StartsEverythingInOrder) {
    engine.loadNextStepDue = 4000;
    // Action 2 with a delay of 600 seconds; start-up turns it into a STANDBY_TIMER of 600 * 1000 =
    // 600000 ms and leaves HIBERNATE_TIMER unset.
    powerReadings.SetScheme(2, 600);
    // The timers that exist when the device is made.
    std::vector<bool> timersAtDevice;
    // The callback runs as an entry is logged, so it sees the state in the middle of start-up,
    // which cannot be told apart once StartSaverMode has returned.
    log.onAdd = [&](const std::string& e) {
        if (e == "InitDevice")
            for (UINT id : {ANIMATION_TIMER, FRAME_TIMER, IDLE_TIMER, SCENE_TIMER})
                timersAtDevice.push_back(loop.Timers().IsSet(windows.window, id));
    };
    ASSERT_EQ(StartSaverMode(), TRUE);
    const std::string launcher = std::string("MinimizeWindowByTitle ") + SaverApp::kLauncherTitle;
    // The whole log is compared, so an added, missing or moved call fails. Other tests build on
    // two points of this order: InitDevice comes before StartCamera and LoadSceneScript, and
    // CapturePointer is the last call.
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{launcher, "GetScreenSize", "HidePointer", "CreateSaverWindow 1024x768",
                                        "CreateEngine", "InitDevice", "StartCamera", "GetScreenSize",
                                        "LoadSceneScript 0", "GetScreenSaveTimeout", "GetSystemPowerStatus",
                                        "GetCurrentPowerPolicies", "GetScreenSaverRunning", "GetScreenSize",
                                        "SetTopMost 0,0 1024x768", "OpenSettings", "ReadValue background music 1",
                                        "AdoptMusicPlayer", "CloseSettings", "CapturePointer"}));
    // In the order of the loop above: the animation and frame timers are already set when the
    // device is made, the idle and scene timers only later. A failed device therefore leaves
    // timers to remove.
    EXPECT_EQ(timersAtDevice, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(windows.windowTitle, "LUMO Brivane screen saver");
    EXPECT_FALSE(windows.pointerShown);
    EXPECT_TRUE(windows.topMost);
    EXPECT_TRUE(windows.captured);
    EXPECT_EQ(engine.deviceWindow, hwnd());
    EXPECT_EQ(loop.Timers().Period(hwnd(), ANIMATION_TIMER), 50u);
    EXPECT_EQ(loop.Timers().Period(hwnd(), FRAME_TIMER), 49u);
    EXPECT_EQ(loop.Timers().Period(hwnd(), SCENE_TIMER), 4000u);
    EXPECT_EQ(loop.Timers().Period(hwnd(), IDLE_TIMER), 10u);
    EXPECT_EQ(loop.Timers().Period(hwnd(), STANDBY_TIMER), 600000u);
    EXPECT_FALSE(TimerSet(HIBERNATE_TIMER));
    EXPECT_FALSE(TimerSet(POINTER_TIMER));
    EXPECT_EQ(window().powerAction, 2);
    EXPECT_EQ(app.powerAction, 2);
    EXPECT_EQ(window().musicEnabled, 1);
    EXPECT_EQ(window().tickCount, 0.0f);
    EXPECT_EQ(window().renderRequested, 1);
    EXPECT_EQ(paths.Map(SaverWindow::kMusicFile), "/nonexistent-data/teempo_150.mp3");
    EXPECT_EQ(engine.GetMusicPlayer(), music.lastPlayer);
    // The music setting that was missing is stored with its default.
    EXPECT_EQ(settings.values.at("background music"), 1u);
    EXPECT_FALSE(settings.open);
}

TEST_F(StartSaverTest, TheMusicFileOpensRightAfterTheFirstFrame) {
    // The frames drawn when the graph is made, when the volume is set and at each poll.
    std::vector<std::pair<std::string, int>> seen;
    // Pairs each chosen entry with the number of frames drawn when it was logged. GetEvent is
    // matched by prefix because its entry carries a number.
    log.onAdd = [&](const std::string& e) {
        if (e == "CreateFilterGraph" || e == "put_Volume -2000" || e.rfind("GetEvent", 0) == 0)
            seen.emplace_back(e, engine.framesDrawn);
    };
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_FALSE(Logged("CreateFilterGraph"));
    EXPECT_FALSE(audio.script.running);
    loop.RunUntil(0);
    // The loop has not gone past time 0, yet one frame is drawn. The count of 1 in all three pairs
    // shows that the frame came before the graph, the volume and the first poll.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"CreateFilterGraph", 1}, {"put_Volume -2000", 1},
                                                                {"GetEvent 4", 1}}));
    // The volume is set only after Run, through an interface that is released at once. The
    // control, event and seeking interfaces have no release entry here; they are held until the
    // shut-down.
    EXPECT_EQ(LogFrom("CreateFilterGraph"),
              (std::vector<std::string>{"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent",
                                        "QueryMediaSeeking", "RenderFile " + paths.Map(SaverWindow::kMusicFile),
                                        "GetAvailable", "Run", "QueryBasicAudio", "put_Volume -2000",
                                        "Release basicAudio", "GetEvent 4"}));
    EXPECT_EQ(audio.script.volume, -2000);
    EXPECT_TRUE(audio.script.running);
    // Opened once: later frames only poll.
    loop.RunUntil(49);
    // One frame at time 0 and one at the first tick of the 49 ms frame timer.
    EXPECT_EQ(engine.framesDrawn, 2);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "CreateFilterGraph"), 1);
}

TEST_F(StartSaverTest, ASaverClosedBeforeItsFirstFrameNeverOpensTheMusic) {
    // E_FAIL from the script load makes the window close as soon as the loop runs, before a frame
    // is drawn.
    engine.loadResult = E_FAIL;
    EXPECT_EQ(app.Run({"s"}), 0);
    EXPECT_EQ(engine.framesDrawn, 0);
    EXPECT_TRUE(Logged("AdoptMusicPlayer"));
    EXPECT_FALSE(Logged("CreateFilterGraph"));
}

struct LayoutCase {
    int32_t width, height, layoutClass, buttonX, buttonY;
};

class StartSaverLayoutTest : public StartSaverTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StartSaverLayoutTest, LayoutFollowsTheScreenAndReachesTheScriptLoad) {
    const LayoutCase& c = GetParam();
    windows.screenWidth = c.width;
    windows.screenHeight = c.height;
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(window().screenWidth, c.width);
    EXPECT_EQ(window().screenHeight, c.height);
    EXPECT_EQ(window().layoutClass, c.layoutClass);
    EXPECT_EQ(window().buttonX, c.buttonX);
    EXPECT_EQ(window().buttonY, c.buttonY);
    EXPECT_EQ(engine.layoutClass, c.layoutClass);
    EXPECT_EQ(windows.windowWidth, c.width);
    EXPECT_EQ(windows.windowHeight, c.height);
}

// The class alone does not fix the button position: 1280 x 800 and 1152 x 864 are both class 3,
// but the first has the button at 0.9 of width and height, the second at about 0.895 and 0.84. The
// latter factors give 572.8 and 403.2 for 640 x 480, expected as 572 and 403, so fractions are
// dropped.
INSTANTIATE_TEST_SUITE_P(Screens, StartSaverLayoutTest,
                         ::testing::Values(LayoutCase{1024, 768, 0, 870, 635}, LayoutCase{1024, 600, 2, 915, 560},
                                           LayoutCase{1280, 800, 3, 1152, 720}, LayoutCase{1600, 1200, 6, 1432, 1008},
                                           LayoutCase{1152, 864, 3, 1031, 725}, LayoutCase{640, 480, 3, 572, 403}));

TEST_F(StartSaverTest, AFailedDeviceClosesAndStopsBeforeTheCamera) {
    engine.initDeviceResult = E_FAIL;
    powerReadings.SetScheme(2, 0);
    EXPECT_EQ(StartSaverMode(), FALSE);
    for (const char* e : {"StartCamera", "GetScreenSaveTimeout", "OpenSettings", "CreateFilterGraph", "SetTopMost",
                          "CapturePointer"})
        EXPECT_FALSE(Logged(e)) << e;
    EXPECT_FALSE(std::any_of(log.entries.begin(), log.entries.end(),
                             [](const std::string& e) { return e.rfind("LoadSceneScript", 0) == 0; }));
    // The window object was deleted: the window went through the shut-down sequence.
    EXPECT_EQ(app.saverWindow, nullptr);
    EXPECT_EQ(windows.window, nullptr);
    EXPECT_EQ(LogFrom("DeleteEngine"),
              (std::vector<std::string>{"DeleteEngine", "DefaultProcessing WM_DESTROY", "DestroyWindow"}));
    EXPECT_FALSE(engine.exists);
    EXPECT_EQ(app.powerAction, 0);
    // The animation and frame timers were set before the device was tried, so this shows that the
    // shut-down removed them.
    EXPECT_FALSE(loop.Timers().NextDue().has_value());
}

TEST_F(StartSaverTest, AFailedDevicePostsCloseBeforeAnswering) {
    engine.initDeviceResult = E_FAIL;
    // Built directly rather than through the app, so that the moment between the failed start and
    // the handling of the posted close can be checked. FALSE does not mean the window is gone: its
    // handle stays valid until the loop runs.
    SaverWindow window(app, services);
    EXPECT_EQ(window.StartSaver(), FALSE);
    EXPECT_NE(window.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(TimerSetOn(window, IDLE_TIMER));
    EXPECT_FALSE(TimerSetOn(window, SCENE_TIMER));
    loop.RunUntil(0);  // the posted close destroys the window
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(loop.QuitReceived());
}

TEST_F(StartSaverTest, AMissingScriptClosesOnceTheLoopRunsAfterACompleteStart) {
    engine.loadResult = E_FAIL;
    std::vector<bool> timersAtCapture;
    // CapturePointer is the last call of a complete start, so the timers seen here are those the
    // finished start-up leaves. Both are set even though the script load failed.
    log.onAdd = [&](const std::string& e) {
        if (e == "CapturePointer")
            for (UINT id : {SCENE_TIMER, IDLE_TIMER}) timersAtCapture.push_back(loop.Timers().IsSet(windows.window, id));
    };
    // The whole saver mode: start-up, message loop, exit.
    EXPECT_EQ(app.Run({"s"}), 0);
    EXPECT_EQ(timersAtCapture, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Logged("GetScreenSaveTimeout"));
    EXPECT_TRUE(Logged("CloseSettings"));
    EXPECT_TRUE(loop.QuitReceived());
    EXPECT_EQ(clock.NowMilliseconds(), 0u);  // closed before any timer was due
    EXPECT_FALSE(WindowExists());
    EXPECT_FALSE(engine.exists);
}

TEST_F(StartSaverTest, OtherScriptLoadErrorsAreNotExamined) {
    // Only the value differs from the E_FAIL tests: E_FAIL closes the window, but with this
    // failure start-up carries on and the window stays.
    engine.loadResult = E_OUTOFMEMORY;
    ASSERT_EQ(StartSaverMode(), TRUE);
    loop.RunUntil(100);
    EXPECT_TRUE(WindowExists());
}

TEST_F(StartSaverTest, AWindowThatCannotBeCreatedStopsEverything) {
    windows.failCreate = true;
    EXPECT_EQ(StartSaverMode(), FALSE);
    EXPECT_FALSE(Logged("CreateEngine"));
    EXPECT_EQ(app.saverWindow, nullptr);
    EXPECT_FALSE(loop.Timers().NextDue().has_value());
}

TEST_F(StartSaverTest, ACameraThatFailsIsIgnored) {
    engine.startCameraResult = E_FAIL;
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_TRUE(Logged("LoadSceneScript 0"));
    loop.RunUntil(1000);
    EXPECT_TRUE(WindowExists());
    // The 50 ms animation timer ticks 1000 / 50 = 20 times, with the tick due at exactly 1000
    // counted.
    EXPECT_EQ(engine.animationTicks, 20);
}

struct PowerCase {
    int32_t action, delay;
    bool standby, hibernate;
};

class StartSaverPowerTest : public StartSaverTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(StartSaverPowerTest, OnlySleepAndHibernateArmAPowerTimer) {
    // The scheme takes seconds, so 300000 becomes 300 here and comes back as a timer period of
    // 300000 ms below.
    powerReadings.SetScheme(GetParam().action, static_cast<uint32_t>(GetParam().delay / 1000));
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(window().powerAction, GetParam().action);
    EXPECT_EQ(TimerSet(STANDBY_TIMER), GetParam().standby);
    EXPECT_EQ(TimerSet(HIBERNATE_TIMER), GetParam().hibernate);
    if (GetParam().standby) {
        EXPECT_EQ(loop.Timers().Period(hwnd(), STANDBY_TIMER), 300000u);
    }
    if (GetParam().hibernate) {
        EXPECT_EQ(loop.Timers().Period(hwnd(), HIBERNATE_TIMER), 300000u);
    }
}

// Actions 1 and 4 have the same delay as 2 and 3 but arm nothing, so the action decides and not
// the delay. The window stores the action in all five cases.
INSTANTIATE_TEST_SUITE_P(Actions, StartSaverPowerTest,
                         ::testing::Values(PowerCase{2, 300000, true, false}, PowerCase{3, 300000, false, true},
                                           PowerCase{4, 300000, false, false}, PowerCase{0, 0, false, false},
                                           PowerCase{1, 300000, false, false}));

TEST_F(StartSaverTest, MusicOffMakesNoPlayer) {
    settings.values["background music"] = 0;
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(window().musicEnabled, 0);
    EXPECT_EQ(music.created, 0);
    EXPECT_FALSE(Logged("CreateFilterGraph"));
    EXPECT_TRUE(Logged("CloseSettings"));
    EXPECT_EQ(engine.GetMusicPlayer(), nullptr);
}

TEST_F(StartSaverTest, MusicThatCannotPlayLeavesTheSaverRunningSilently) {
    audio.script.renderResult = VFW_E_NOT_FOUND;
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(window().musicEnabled, 1);
    EXPECT_NE(engine.GetMusicPlayer(), nullptr);
    EXPECT_FALSE(audio.script.running);
    EXPECT_TRUE(Logged("CloseSettings"));
    loop.RunUntil(200);
    EXPECT_GT(engine.framesDrawn, 0);
}

TEST_F(StartSaverTest, WithoutAnAudioSystemThereIsNoPlayer) {
    MusicPlayerFactory none(nullptr, &paths);
    SaverWindowServices silent{windows, loop, engine, power, settings, none};
    FixtureRunModes silentModes(silent);
    SaverApp silentApp(lock, powerSystem, silentModes);
    ASSERT_EQ(silentApp.InitInstance({"/s"}), TRUE);
    EXPECT_EQ(engine.GetMusicPlayer(), nullptr);
    EXPECT_EQ(none.created, 1);
    silentApp.saverWindow.reset();
}

// The sequence is over by the time a test can check it from outside, so Take is called from the
// log callback and copies the state into a Snapshot at chosen calls.
class ShutDownTest : public StartSaverTest {
protected:
    struct Snapshot {
        std::vector<bool> timers;  // 1, 10, 23, 24, 9, 22, 20
        int32_t appPowerAction;
        BOOL renderRequested;
        bool quit;
        bool windowExists;
    };
    Snapshot Take() {
        Snapshot s;
        // The ids must stay in this order, since the test compares `timers` by position.
        for (UINT id : {ANIMATION_TIMER, SCENE_TIMER, STANDBY_TIMER, HIBERNATE_TIMER, IDLE_TIMER, FRAME_TIMER,
                        POINTER_TIMER})
            s.timers.push_back(loop.Timers().IsSet(windows.window, id));
        s.appPowerAction = app.powerAction;
        s.renderRequested = modes.created->renderRequested;
        s.quit = loop.QuitPosted() || loop.QuitReceived();
        s.windowExists = windows.window != nullptr;
        return s;
    }
};

TEST_F(ShutDownTest, EscapeShutsDownInOrder) {
    engine.cameraStarts = TRUE;
    // Far beyond the key at 1000 ms, so the scene timer is still running when the shut-down begins
    // and its removal can be seen. The same goes for the hibernate timer of 120 seconds set next.
    engine.loadNextStepDue = 60000;
    powerReadings.SetScheme(3, 120);
    std::vector<Snapshot> atCapture, atMusicDeleted;
    log.onAdd = [&](const std::string& e) {
        if (e == "StopCapture") atCapture.push_back(Take());
        if (e == "Release graph") atMusicDeleted.push_back(Take());
    };
    windows.ScheduleKey(1000, VK_ESCAPE);
    EXPECT_EQ(app.Run({"s"}), 0);
    // The capture and its textures go before the engine, the music after it, and the window last.
    EXPECT_EQ(LogFrom("StopCapture"),
              (std::vector<std::string>{"StopCapture", "ReleaseCameraTexture 0", "ReleaseCameraTexture 1",
                                        "ReleaseCameraTexture 2", "DeleteEngine", "Stop", "Release seeking",
                                        "Release control", "Release events", "Release graph",
                                        "DefaultProcessing WM_DESTROY", "DestroyWindow"}));
    ASSERT_EQ(atCapture.size(), 1u);
    // Animation, scene, power and idle timers are gone; frame and pointer timers stay
    // until the window goes; the power action is cancelled; no frame is drawn.
    EXPECT_EQ(atCapture[0].timers, (std::vector<bool>{false, false, false, false, false, true, true}));
    EXPECT_EQ(atCapture[0].appPowerAction, 0);
    EXPECT_EQ(atCapture[0].renderRequested, 0);
    EXPECT_TRUE(atCapture[0].windowExists);
    ASSERT_EQ(atMusicDeleted.size(), 1u);
    // The quit has not been asked for when the last music interface is released, so it comes after
    // the music is gone.
    EXPECT_FALSE(atMusicDeleted[0].quit);
    EXPECT_TRUE(loop.QuitReceived());
    EXPECT_EQ(windows.window, nullptr);
    EXPECT_FALSE(loop.Timers().NextDue().has_value());
    EXPECT_EQ(window().powerAction, 0);
    EXPECT_EQ(app.powerAction, 0);
    // The scheme chose action 3, but Escape cancelled it, so the exit makes no power call.
    EXPECT_TRUE(powerSystem.calls.empty());
    EXPECT_EQ(clock.NowMilliseconds(), 1000u);
}

TEST_F(ShutDownTest, WithoutACameraTheCaptureIsNotTouched) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    Send(WM_KEYDOWN, VK_ESCAPE);
    Pump();
    EXPECT_FALSE(Logged("StopCapture"));
    EXPECT_FALSE(std::any_of(log.entries.begin(), log.entries.end(),
                             [](const std::string& e) { return e.rfind("ReleaseCameraTexture", 0) == 0; }));
    EXPECT_TRUE(Logged("DeleteEngine"));
}

TEST_F(ShutDownTest, AStandbyEndingKeepsThePowerActionForTheExit) {
    powerReadings.SetScheme(2, 0);
    ASSERT_EQ(StartSaverMode(), TRUE);
    // Marks the ending as a standby. This is the difference from Escape, where the power action is
    // set back to 0 on the way out.
    window().standbyRequested = 1;
    window().DestroyWindow();
    EXPECT_EQ(window().powerAction, 2);
    EXPECT_EQ(app.powerAction, 2);
    EXPECT_TRUE(loop.RunUntil(1000));
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(powerSystem.calls, (std::vector<std::string>{"privilege standby", "transition standby force=0"}));
}

TEST_F(ShutDownTest, ATickAfterTheShutDownDoesNothing) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    SaverWindow& w = window();
    w.DestroyWindow();
    Message tick;
    tick.message = WM_TIMER;
    tick.wParam = FRAME_TIMER;
    w.WindowProc(tick);
    EXPECT_EQ(w.renderRequested, 0);
    // Calling the draw directly shows that drawing itself holds back, not only the tick handler.
    w.RenderRequestedFrame();
    EXPECT_EQ(engine.framesDrawn, 0);
}

}  // namespace

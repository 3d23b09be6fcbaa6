// The saver window, its event loop and the SDL window system together, on the real
// clock, with the scene engine faked: the saver runs until an end request arrives.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "app/EventLoop.h"
#include "app/SaverApp.h"
#include "app/SaverWindow.h"
#include "platform/fake/FakeInstanceLock.h"
#include "music/MusicPlayerFactory.h"
#include "app/PowerPolicy.h"
#include "platform/fake/FakePowerReadings.h"
#include "platform/fake/FakePowerSystem.h"
#include "platform/fake/FakeSceneEngine.h"
#include "platform/fake/FakeSettingsReader.h"
#include "platform/posix/SystemClock.h"
#include "platform/sdl/SdlNativeWindow.h"
#include "platform/sdl/SdlWindowSystem.h"

namespace {

// Runs a real SaverWindow and EventLoop over SDL and the system clock, with fakes for the scene
// engine, settings, power readings, power system and instance lock. Modes makes the window when
// SaverApp asks for one and keeps a bare pointer to it, through which the tests reach the native
// handle. Both tests call InitInstance first, start a thread that delivers the end request after a
// delay, then run the message loop on their own thread until that request ends it.
class Modes final : public RunModes {
public:
    explicit Modes(SaverWindowServices& services) : services_(services) {}
    void RunSettingsDialog() override {}
    void MinimizeWindowByTitle(const std::string&) override {}
    std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp& app) override {
        auto w = std::make_unique<SaverWindow>(app, services_);
        // The caller gets ownership. The tests read this pointer again after the loop has ended,
        // so the app must keep the object that long even though its native handle is gone by then.
        window = w.get();
        return w;
    }
    void SetCapture(SaverModeWindow&) override { services_.windows.CapturePointer(window->GetSafeHwnd()); }
    int RunMessageLoop() override { return services_.loop.Run(); }
    SaverWindow* window = nullptr;

private:
    SaverWindowServices& services_;
};

class SaverOnSdlTest : public ::testing::Test {
protected:
    SaverOnSdlTest() { loop.SetIdleHandler(&app); }

    // Order matters: the members below are built from references or pointers to those above, and
    // destruction runs the other way, so the app goes before the loop and the window system it
    // uses.
    SystemClock clock;
    SdlWindowSystem windows{clock};
    EventLoop loop{clock, windows};
    FakeSceneEngine engine;
    FakePowerReadings powerReadings;
    PowerPolicy power{&powerReadings};
    FakeSettingsReader settings;
    MusicPlayerFactory music{nullptr, nullptr};
    SaverWindowServices services{windows, loop, engine, power, settings, music};
    Modes modes{services};
    FakeInstanceLock lock;
    FakePowerSystem powerSystem;
    SaverApp app{lock, powerSystem, modes};
};

TEST_F(SaverOnSdlTest, EscapeEndsTheRunningSaver) {
    ASSERT_TRUE(windows.Ready()) << windows.InitError();
    ASSERT_EQ(app.InitInstance({"s"}), TRUE);
    // Read before the thread starts, so the thread holds a plain number and never touches the
    // window, which goes away on the loop's thread.
    const uint32_t id = SDL_GetWindowID(modes.window->GetSafeHwnd()->window);
    std::thread user([id] {
        SDL_Delay(400);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
    });
    const uint64_t start = clock.NowMilliseconds();
    EXPECT_EQ(modes.RunMessageLoop(), 0);
    user.join();
    // It ran: frames and animation ticks happened before the key.
    EXPECT_GT(engine.framesDrawn, 1);
    EXPECT_GT(engine.animationTicks, 1);
    EXPECT_GE(clock.NowMilliseconds(), start + 400);
    EXPECT_EQ(modes.window->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(engine.exists);
}

TEST_F(SaverOnSdlTest, SigtermEndsTheSaverThroughTheOrdinaryShutDown) {
    ASSERT_TRUE(windows.Ready()) << windows.InitError();
    powerReadings.SetScheme(2, 600);
    ASSERT_EQ(app.InitInstance({"s"}), TRUE);
    // Action 2 must be in place at the start; otherwise the 0 checked after the loop would not
    // show that the signal's path cleared it.
    EXPECT_EQ(app.powerAction, 2);
    std::thread sender([] {
        SDL_Delay(300);
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(modes.RunMessageLoop(), 0);
    sender.join();
    EXPECT_EQ(modes.window->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(engine.exists);
    // Ended by the session, not by the power timer: no transition at exit.
    EXPECT_EQ(app.powerAction, 0);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(powerSystem.calls.empty());
}

}  // namespace

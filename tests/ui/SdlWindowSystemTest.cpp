// The SDL window system on a real SDL window under a virtual X server: the window, the
// pointer, SDL events as the saver window's messages, and the end signals.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/SystemClock.h"
#include "platform/sdl/SdlNativeWindow.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/x11/X11FullScreenState.h"

namespace {

// Pushes hand-made SDL events, signals and notices into a real SdlWindowSystem and checks the
// Windows-style messages that WaitForEvents hands back. The fixture opens a full-screen saver
// window and drains the events of its creation, so that a test can count exactly the messages its
// own event caused. Translate is the usual path: push one event, then collect without waiting. The
// later tests build their own window system instead, to try an ordinary window of a given size and
// an environment without a display.
class SdlWindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windows.Ready()) << windows.InitError();
        windows.GetScreenSize(width, height);
        hwnd = windows.CreateSaverWindow("LUMO Brivane screen saver", width, height);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        Drain();
    }
    void TearDown() override { windows.DestroyWindow(hwnd); }

    // Lets the X server settle and drops the events of the window's creation.
    void Drain() {
        std::vector<Message> ignored;
        // The deadline is a time on the clock, not a duration. The wait may end early, as soon as
        // something arrives, so the pause and the second call pick up stragglers.
        windows.WaitForEvents(clock.NowMilliseconds() + 300, ignored);
        SDL_Delay(100);
        windows.WaitForEvents(0, ignored);
    }
    uint32_t WindowId() const { return SDL_GetWindowID(hwnd->window); }
    // The messages of one pushed event.
    std::vector<Message> Translate(SDL_Event event) {
        EXPECT_EQ(SDL_PushEvent(&event), 1);
        std::vector<Message> out;
        // Deadline 0 has long passed, so this takes what is queued and returns at once. Leftovers
        // of earlier events would be counted too, which is why SetUp drains first.
        windows.WaitForEvents(0, out);
        return out;
    }
    // The window ID has to be the saver's, since events of other windows are dropped. `down` sets
    // the event type and the state together so that they agree.
    SDL_Event Key(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event Button(uint8_t button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // For a size event, data1 is the width and data2 the height; the other window events used here
    // leave them at 0.
    SDL_Event Window(uint8_t event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    SystemClock clock;
    SdlWindowSystem windows{clock};
    int32_t width = 0;
    int32_t height = 0;
    HWND hwnd = nullptr;
};

TEST_F(SdlWindowSystemTest, FullScreenWindowCoversTheScreenWithAnOpenGlSurface) {
    // The numbers are the size of the X screen the test runs on, XvfbServer's default of 1024x768;
    // another screen size fails here.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    const Uint32 flags = SDL_GetWindowFlags(hwnd->window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // must be filled in before SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(hwnd->window, &info));
    if (info.subsystem == SDL_SYSWM_X11) {
        // Asked of the window manager before mapping, over the whole display without a
        // border, so it is full screen with or without a window manager.
        EXPECT_TRUE(X11FullScreenState::Asked(info.info.x11.display, info.info.x11.window));
        EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
        // Starting at -1 makes the checks for 0 fail if the position is not written.
        int x = -1, y = -1;
        SDL_GetWindowPosition(hwnd->window, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    } else {
        // This flag is made of more than one bit, one of them shared with SDL_WINDOW_FULLSCREEN,
        // so the masked value is compared whole; a test for non-zero would also accept the other
        // full-screen mode.
        EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    }
    EXPECT_STREQ(SDL_GetWindowTitle(hwnd->window), "LUMO Brivane screen saver");
    int w = 0, h = 0;
    SDL_GetWindowSize(hwnd->window, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Only one saver window at a time.
    EXPECT_EQ(windows.CreateSaverWindow("second", width, height), nullptr);
}

TEST_F(SdlWindowSystemTest, PointerIsHiddenAndShownAsTheArrow) {
    windows.HidePointer();
    // SDL_QUERY reports the pointer's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    windows.ShowArrowPointer();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_NE(SDL_GetCursor(), nullptr);
    windows.HidePointer();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SdlWindowSystemTest, KeysWithAndWithoutAlt) {
    auto out = Translate(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].hwnd, hwnd);
    EXPECT_EQ(out[0].message, WM_KEYDOWN);
    EXPECT_EQ(out[0].wParam, 27u);

    // SDL's sym is the lower-case letter, 97, while the message carries the Windows virtual key
    // code, 65. That code names the key and not the character typed.
    out = Translate(Key(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_KEYDOWN);
    EXPECT_EQ(out[0].wParam, static_cast<WPARAM>('A'));

    out = Translate(Key(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(out[0].wParam, VK_F4);
    // Bit 29 of lParam is the context code of Windows key messages, set while Alt is held.
    EXPECT_TRUE(out[0].lParam & (LPARAM{1} << 29));

    out = Translate(Key(SDLK_x, SDL_SCANCODE_X, KMOD_RALT));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SYSKEYDOWN);

    out = Translate(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, false));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_KEYUP);
}

TEST_F(SdlWindowSystemTest, ButtonsAndMotionCarryTheirCoordinates) {
    struct Case {
        uint8_t button;
        bool down;
        UINT message;
    };
    for (const Case& c : {Case{SDL_BUTTON_LEFT, true, WM_LBUTTONDOWN}, Case{SDL_BUTTON_LEFT, false, WM_LBUTTONUP},
                          Case{SDL_BUTTON_RIGHT, true, WM_RBUTTONDOWN}, Case{SDL_BUTTON_MIDDLE, true, WM_MBUTTONDOWN}}) {
        // x and y differ so that a swap would show. lParam holds x in its low 16 bits and y in the
        // next 16: 660 * 65536 + 974 = 43254734.
        const auto out = Translate(Button(c.button, c.down, 974, 660));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 974);
        EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 660);
    }
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = WindowId();
    motion.motion.x = 12;
    motion.motion.y = 700;
    const auto out = Translate(motion);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 12);
    EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 700);
}

TEST_F(SdlWindowSystemTest, FocusLossAndHidingDeactivate) {
    // Losing the focus and being hidden give the same pair, and its order is checked: deactivation
    // first, then the loss of the keyboard focus.
    for (uint8_t event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN}) {
        const auto out = Translate(Window(event));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].message, WM_ACTIVATE);
        EXPECT_EQ(out[0].wParam, WA_INACTIVE);
        EXPECT_EQ(out[1].message, WM_KILLFOCUS);
    }
}

TEST_F(SdlWindowSystemTest, ResizeCloseRequestAndDisplayChanges) {
    // The full-screen window reports a foreign resize as WM_WINDOWPOSCHANGING with the size in
    // windowPos. A window opened at a given size sends kResizeMessage for the same SDL event, as a
    // later test shows.
    auto out = Translate(Window(SDL_WINDOWEVENT_RESIZED, 800, 600));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_WINDOWPOSCHANGING);
    EXPECT_EQ(out[0].windowPos.cx, 800);
    EXPECT_EQ(out[0].windowPos.cy, 600);

    out = Translate(Window(SDL_WINDOWEVENT_CLOSE));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(out[0].wParam, SC_CLOSE);

    // A display event names a display and has no window ID, so the filter by window cannot apply
    // to it.
    for (uint8_t event : {SDL_DISPLAYEVENT_CONNECTED, SDL_DISPLAYEVENT_DISCONNECTED, SDL_DISPLAYEVENT_ORIENTATION}) {
        SDL_Event display{};
        display.type = SDL_DISPLAYEVENT;
        display.display.event = event;
        out = Translate(display);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, WM_DISPLAYCHANGE);
    }
}

TEST_F(SdlWindowSystemTest, EventsOfOtherWindowsAndPlainEventsAreNotReported) {
    // Focus loss gives two messages for the saver's own window, so an empty result here is due to
    // the foreign ID alone.
    SDL_Event other = Window(SDL_WINDOWEVENT_FOCUS_LOST);
    other.window.windowID = WindowId() + 100;
    EXPECT_TRUE(Translate(other).empty());
    EXPECT_TRUE(Translate(Window(SDL_WINDOWEVENT_EXPOSED)).empty());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(Translate(quit).empty());
}

class SdlSignalTest : public SdlWindowSystemTest, public ::testing::WithParamInterface<int> {};

// By default these signals end the process, so the checks are reached only if the window system
// has taken them over. The signal goes to the process as a whole, and the waiting thread need not
// be the one that receives it.
TEST_P(SdlSignalTest, AnEndSignalWakesTheWaitAsAnEndOfSessionQuery) {
    const uint64_t start = clock.NowMilliseconds();
    // No capture is needed because GetParam is static.
    std::thread sender([] {
        SDL_Delay(150);
        ::kill(::getpid(), GetParam());
    });
    std::vector<Message> out;
    // Without the signal this waits the whole 20 s.
    windows.WaitForEvents(start + 20000, out);
    // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    sender.join();
    EXPECT_LT(clock.NowMilliseconds(), start + 20000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_QUERYENDSESSION);
    EXPECT_EQ(out[0].hwnd, hwnd);
}

INSTANTIATE_TEST_SUITE_P(Signals, SdlSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

TEST_F(SdlWindowSystemTest, ASuspendNoticeFromAnotherThreadWakesTheWait) {
    const uint64_t start = clock.NowMilliseconds();
    // Called while the test's own thread is inside WaitForEvents. The notice names no window, yet
    // the message must arrive with the saver's handle filled in.
    std::thread notifier([this] {
        SDL_Delay(150);
        windows.PostSuspendNotice();
    });
    std::vector<Message> out;
    windows.WaitForEvents(start + 20000, out);
    notifier.join();
    EXPECT_LT(clock.NowMilliseconds(), start + 20000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_POWERBROADCAST);
    EXPECT_EQ(out[0].wParam, PBT_APMSUSPEND);
    EXPECT_EQ(out[0].hwnd, hwnd);
}

TEST_F(SdlWindowSystemTest, WaitEndsAtTheDeadlineWithoutEvents) {
    const uint64_t start = clock.NowMilliseconds();
    std::vector<Message> out;
    windows.WaitForEvents(start + 120, out);
    EXPECT_TRUE(out.empty());
    EXPECT_GE(clock.NowMilliseconds(), start + 120);
}

TEST(SdlTryingOutWindow, ANormalWindowOfTheAskedSizeIsTheScreen) {
    SystemClock clock;
    // Giving a size selects an ordinary window instead of a full-screen one. The fixture is not
    // used because its SetUp would already have opened the full-screen window.
    SdlWindowSystem windows(clock, 640, 480);
    ASSERT_TRUE(windows.Ready()) << windows.InitError();
    int32_t w = 0, h = 0;
    windows.GetScreenSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    const HWND hwnd = windows.CreateSaverWindow("LUMO Brivane screen saver", w, h);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(SDL_GetWindowFlags(hwnd->window) & SDL_WINDOW_FULLSCREEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(hwnd->window, &info) && info.subsystem == SDL_SYSWM_X11) {
        EXPECT_FALSE(X11FullScreenState::Asked(info.info.x11.display, info.info.x11.window));
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(hwnd->window, &ww, &wh);
    EXPECT_EQ(ww, 640);
    EXPECT_EQ(wh, 480);
    // Placing it top-most places it and gives it the size asked for.
    windows.SetTopMost(hwnd, 0, 0, 800, 600);
    std::vector<Message> out;
    // The new size takes a trip through the X server, so events are handled for a while before it
    // is read back.
    windows.WaitForEvents(clock.NowMilliseconds() + 200, out);
    SDL_GetWindowSize(hwnd->window, &ww, &wh);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 600);
    EXPECT_TRUE(SDL_GetWindowFlags(hwnd->window) & SDL_WINDOW_SHOWN);
    windows.DestroyWindow(hwnd);
}

TEST(SdlTryingOutWindow, ANewSizeFromTheWindowManagerBecomesTheScreenAndTheResizeMessage) {
    SystemClock clock;
    SdlWindowSystem windows(clock, 640, 480);
    ASSERT_TRUE(windows.Ready()) << windows.InitError();
    const HWND hwnd = windows.CreateSaverWindow("LUMO Brivane screen saver", 640, 480);
    ASSERT_NE(hwnd, nullptr);
    std::vector<Message> out;
    // Takes in the messages of the window's creation, which are then cleared so that the count of
    // one below belongs to the pushed event.
    windows.WaitForEvents(clock.NowMilliseconds() + 300, out);
    out.clear();
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = SDL_GetWindowID(hwnd->window);
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    // The test changes no real window size; 1020 and 741 reach the system through the event alone,
    // and GetScreenSize must follow them.
    resized.window.data1 = 1020;
    resized.window.data2 = 741;
    ASSERT_EQ(SDL_PushEvent(&resized), 1);
    windows.WaitForEvents(0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, SdlWindowSystem::kResizeMessage);
    EXPECT_EQ(out[0].wParam, 1020u);
    EXPECT_EQ(out[0].lParam, 741);
    int32_t w = 0, h = 0;
    windows.GetScreenSize(w, h);
    EXPECT_EQ(w, 1020);
    EXPECT_EQ(h, 741);
    // The same size again says nothing.
    out.clear();
    // The size is already 1020x741, so the repeat must be recognised as no change; otherwise the
    // saver would handle a resize for nothing.
    ASSERT_EQ(SDL_PushEvent(&resized), 1);
    windows.WaitForEvents(0, out);
    EXPECT_TRUE(out.empty());
    windows.DestroyWindow(hwnd);
}

}  // namespace

namespace {

// Sets an environment variable (or removes it, for null) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before the variable is changed, because setenv and unsetenv may invalidate
            // the text getenv points to.
            old_ = old;
            had_ = true;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // The flag tells a variable that was set to an empty text from one that was not set, so
        // that either state is put back as it was.
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

TEST(SdlWithoutDisplay, DriversThatShowNothingAreRefusedUnlessAskedFor) {
    // The variables must be gone before a window system is constructed, since that is when SDL
    // picks its video driver. Objects go in reverse order, so the window system is destroyed
    // before the environment is restored.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    SystemClock clock;
    {
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        SdlWindowSystem windows(clock);
        // The skip leaves the whole test, so the block for the driver asked for by name does not
        // run on such a machine either.
        if (windows.Ready()) GTEST_SKIP() << "this machine has a display SDL can use without X11";
        EXPECT_FALSE(windows.InitError().empty());
        int32_t w = -1, h = -1;
        windows.GetScreenSize(w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(windows.CreateSaverWindow("LUMO Brivane screen saver", 1024, 768), nullptr);
    }
    {
        // The display variables are still removed here; naming the driver is the one difference
        // from the block above, and it is what makes a driver that shows nothing acceptable.
        ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
        SdlWindowSystem windows(clock);
        EXPECT_TRUE(windows.Ready()) << windows.InitError();
    }
}

}  // namespace

// The SDL window system as an xscreensaver hack, in an X window the test made as the
// daemon would: the window's own size, no input, no placing, its size changes as a
// message, and the window left to its owner at the end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <X11/Xlib.h>

#include <vector>

#include "platform/posix/SystemClock.h"
#include "platform/sdl/SdlNativeWindow.h"
#include "platform/sdl/SdlWindowSystem.h"

namespace {

class SdlHackWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        xid = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 320, 240, 0, 0, 0);
        XMapWindow(display, xid);
        XSync(display, False);
        ASSERT_TRUE(windows.Ready()) << windows.InitError();
        windows.UseForeignWindow(xid);
    }
    void TearDown() override {
        if (hwnd) windows.DestroyWindow(hwnd);
        if (xid) XDestroyWindow(display, xid);
        XCloseDisplay(display);
    }
    void Create() {
        int32_t width = 0, height = 0;
        windows.GetScreenSize(width, height);
        hwnd = windows.CreateSaverWindow("LUMO Brivane screen saver", width, height);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
    }
    std::vector<Message> Collect(uint32_t ms) {
        std::vector<Message> out;
        const uint64_t end = clock.NowMilliseconds() + ms;
        while (clock.NowMilliseconds() < end) windows.WaitForEvents(end, out);
        return out;
    }
    XWindowAttributes Attributes() {
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, xid, &attributes);
        return attributes;
    }

    SystemClock clock;
    SdlWindowSystem windows{clock};
    Display* display = nullptr;
    Window xid = 0;
    HWND hwnd = nullptr;
};

TEST_F(SdlHackWindowTest, TheScreenIsTheDaemonsWindowWithAnOpenGlSurface) {
    int32_t width = 0, height = 0;
    windows.GetScreenSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    Create();
    EXPECT_TRUE(SDL_GetWindowFlags(hwnd->window) & SDL_WINDOW_OPENGL);
    SDL_GLContext context = SDL_GL_CreateContext(hwnd->window);
    EXPECT_NE(context, nullptr) << SDL_GetError();
    if (context) SDL_GL_DeleteContext(context);
    // The daemon places its window: the saver neither moves nor resizes it.
    windows.SetTopMost(hwnd, 0, 0, 800, 600);
    windows.HidePointer();
    windows.CapturePointer(hwnd);
    Collect(100);
    const XWindowAttributes attributes = Attributes();
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 240);
    EXPECT_EQ(attributes.x, 10);
    // The window stays with its owner when the saver lets it go.
    windows.DestroyWindow(hwnd);
    hwnd = nullptr;
    EXPECT_EQ(Attributes().map_state, IsViewable);
}

TEST_F(SdlHackWindowTest, InputFocusAndWindowEventsAreNotHeardButTheSuspendNoticeIs) {
    Create();
    Collect(100);
    const uint32_t id = SDL_GetWindowID(hwnd->window);
    std::vector<SDL_Event> events(6);
    events[0].type = SDL_KEYDOWN;
    events[0].key.windowID = id;
    events[0].key.keysym.sym = SDLK_ESCAPE;
    events[0].key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    events[1].type = SDL_MOUSEBUTTONDOWN;
    events[1].button.windowID = id;
    events[1].button.button = SDL_BUTTON_LEFT;
    events[2].type = SDL_MOUSEMOTION;
    events[2].motion.windowID = id;
    events[2].motion.x = 50;
    for (int i = 3; i < 6; ++i) {
        events[static_cast<size_t>(i)].type = SDL_WINDOWEVENT;
        events[static_cast<size_t>(i)].window.windowID = id;
    }
    events[3].window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    events[4].window.event = SDL_WINDOWEVENT_CLOSE;
    events[5].window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    events[5].window.data1 = 100;
    events[5].window.data2 = 100;
    for (SDL_Event& event : events) {
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        std::vector<Message> out;
        windows.WaitForEvents(0, out);
        EXPECT_TRUE(out.empty()) << "event " << event.type << ": " << MessageName(out.empty() ? 0 : out[0].message);
    }
    windows.PostSuspendNotice();
    std::vector<Message> out;
    windows.WaitForEvents(clock.NowMilliseconds() + 1000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_POWERBROADCAST);
}

TEST_F(SdlHackWindowTest, ANewSizeOfTheWindowArrivesAsTheResizeMessage) {
    Create();
    int32_t handledWidth = 0, handledHeight = 0;
    windows.SetResizeHandler([&](int32_t w, int32_t h) {
        handledWidth = w;
        handledHeight = h;
    });
    EXPECT_TRUE(Collect(SdlWindowSystem::kSizePollPeriod + 200).empty()) << "a size that did not change";
    XResizeWindow(display, xid, 400, 300);
    XSync(display, False);
    std::vector<Message> out;
    // Without other events the wait wakes for the next measurement.
    windows.WaitForEvents(clock.NowMilliseconds() + 5000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, SdlWindowSystem::kResizeMessage);
    EXPECT_EQ(out[0].hwnd, hwnd);
    EXPECT_EQ(out[0].wParam, 400u);
    EXPECT_EQ(out[0].lParam, 300);
    int32_t width = 0, height = 0;
    windows.GetScreenSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    windows.DefaultProcessing(out[0]);
    EXPECT_EQ(handledWidth, 400);
    EXPECT_EQ(handledHeight, 300);
    // SDL follows the size too, so frames are copied to the whole window.
    Collect(100);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(hwnd->window, &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
}

TEST_F(SdlHackWindowTest, TheWindowTakenAwayIsADisplayChangeOnceAndNoErrorEndsTheProcess) {
    Create();
    // Drawn into, as the saver does, so that requests about the window are under way.
    SDL_GLContext context = SDL_GL_CreateContext(hwnd->window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_SwapWindow(hwnd->window);
    XDestroyWindow(display, xid);
    XSync(display, False);
    xid = 0;
    // Requests about the gone window fail with X errors; none may end this process.
    SDL_GL_SwapWindow(hwnd->window);
    std::vector<Message> out;
    windows.WaitForEvents(clock.NowMilliseconds() + 5000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_DISPLAYCHANGE);
    EXPECT_EQ(out[0].hwnd, hwnd);
    // Said once: the saver is already ending.
    EXPECT_TRUE(Collect(SdlWindowSystem::kSizePollPeriod + 200).empty());
    SDL_GL_DeleteContext(context);
}

}  // namespace

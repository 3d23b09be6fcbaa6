// The launcher lookup on a virtual X server: the test plays the window manager (it takes
// the root window's redirect) and checks that the right window is asked to iconify.
#include <gtest/gtest.h>

// Before the X11 headers, whose macros (None) would clash with its names.
#include "app/SaverApp.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "platform/x11/X11LauncherWindow.h"

namespace {

// Holds one X connection that acts as window manager for each test. The lookup is never given this
// connection, so whatever a test sets up must have reached the server before the lookup runs; that
// is why the tests call XSync first.
class X11LauncherWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // X lets one client at a time select SubstructureRedirectMask on a window, so this fails
        // if a window manager already runs on the display.
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display, False);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    // Parent 0 means the root. The windows are never mapped, and closing the connection in
    // TearDown destroys them.
    Window MakeWindow(Window parent = 0) {
        const Window w = XCreateSimpleWindow(display, parent ? parent : DefaultRootWindow(display), 0, 0, 100, 100,
                                             0, 0, 0);
        return w;
    }
    void SetNetWmName(Window w, const std::string& title) {
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    // Writes only the older WM_NAME property, as compound text. A positive result counts
    // characters that could not be converted, so requiring Success also rules out a partly
    // converted title.
    void SetWmName(Window w, const std::string& title) {
        char* list[] = {const_cast<char*>(title.c_str())};
        XTextProperty property{};
        ASSERT_EQ(Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property), Success);
        XSetWMName(display, w, &property);
        XFree(property.value);
    }
    // The window of the iconify request that reached the root, or 0.
    Window IconifyRequest() {
        // The round trip brings in events the server has already sent; without it an empty queue
        // would prove nothing.
        XSync(display, False);
        const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            // Creating and naming windows also queues events here; they are read and dropped until
            // a request for IconicState turns up.
            if (e.type == ClientMessage && e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState)
                return e.xclient.window;
        }
        return 0;
    }

    Display* display = nullptr;
    const std::string title = SaverApp::kLauncherTitle;
};

TEST_F(X11LauncherWindowTest, FindsTheWindowByItsUtf8NameAndAsksToIconifyIt) {
    SetNetWmName(MakeWindow(), "something else");
    const Window launcher = MakeWindow();
    SetNetWmName(launcher, title);
    XSync(display, False);
    EXPECT_EQ(X11LauncherWindow::FindByTitle(nullptr, title), launcher);
    EXPECT_TRUE(X11LauncherWindow::MinimizeByTitle(title));
    EXPECT_EQ(IconifyRequest(), launcher);
}

// The frame itself has no name, so a search that stopped at the root's children would find
// nothing.
TEST_F(X11LauncherWindowTest, FallsBackToTheOldNameAndLooksInsideFrames) {
    const Window frame = MakeWindow();
    const Window launcher = MakeWindow(frame);
    SetWmName(launcher, title);
    XSync(display, False);
    EXPECT_TRUE(X11LauncherWindow::MinimizeByTitle(title));
    EXPECT_EQ(IconifyRequest(), launcher);
}

// When _NET_WM_NAME is present it decides alone, even though WM_NAME matches.
TEST_F(X11LauncherWindowTest, AnOtherUtf8NameHidesTheOldName) {
    const Window w = MakeWindow();
    SetNetWmName(w, "ルモ");
    SetWmName(w, title);
    XSync(display, False);
    EXPECT_EQ(X11LauncherWindow::FindByTitle(nullptr, title), 0u);
}

TEST_F(X11LauncherWindowTest, NoSuchWindowSendsNothing) {
    SetNetWmName(MakeWindow(), "ルモメニュ");
    XSync(display, False);
    EXPECT_FALSE(X11LauncherWindow::MinimizeByTitle(title));
    EXPECT_EQ(IconifyRequest(), 0u);
}

// A plain TEST, because the fixture's SetUp needs a display. DISPLAY is copied before it is unset
// and put back for the tests that follow in this process.
TEST(X11LauncherWithoutDisplay, DoesNothing) {
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(X11LauncherWindow::MinimizeByTitle(SaverApp::kLauncherTitle));
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace

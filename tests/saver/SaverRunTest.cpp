// The whole saver, `lumo-brivane s`, on a private X server: the demo show plays until a
// key ends it; input from the X server arrives as a user's would (XTest).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/MappedWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace std::chrono_literals;

// The test program keeps its own connection to the private X server, by which it finds the saver's
// window and sends input. pid is positive only while a started saver has not been reaped, and
// TearDown relies on that.
class SaverRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        IgnoreXErrors();
        display = XOpenDisplay(xvfb.Display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        // With -1 there is no child to end, and kill would take that number as every process it
        // may signal. SIGKILL cannot be caught, so the saver cannot hold up the wait after it.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
    }

    // Starts the saver in its own process, with private settings and runtime folders.
    void Start(const std::string& dataDir) {
        // Nothing of this machine is reached: no buses, settings in memory, temporary
        // folders, no sound.
        const auto environment = IsolatedEnvironment::Make(config.Path(), runtime.Path(), IsolatedEnvironment::kNoBus,
                                                           IsolatedEnvironment::kNoBus, "fakesink", xvfb.Display());
        pid = ::fork();
        if (pid == 0)
            IsolatedEnvironment::Exec(environment, std::string(LUMO_BINARY_DIR) + "/lumo-brivane",
                                      {"/s", "--data-dir", dataDir}, config.Path() + "/stderr.txt");
    }
    // The exit status once the saver ended within `limit`; -1 while it still runs.
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // The child has been reaped and its number may go to another process, so TearDown
                // must not signal it.
                pid = -1;
                // Death by a signal gives 128 plus its number: SIGTERM (15) gives 143, which
                // cannot be taken for an exit with 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        // The child is left running and pid is kept, so a test may wait again, as with 1500 ms and
        // then 5 s.
        return -1;
    }
    // Waits until the saver's window is mapped on the X server.
    bool WaitForWindow(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
                bool mapped = false;
                for (unsigned int i = 0; i < count && !mapped; ++i) {
                    XWindowAttributes attributes;
                    // A window can be destroyed between the query and this call, which then fails,
                    // and the window is passed over. The screen is 1024 wide, so the width test
                    // leaves out smaller windows.
                    mapped = XGetWindowAttributes(display, children[i], &attributes) &&
                             attributes.map_state == IsViewable && attributes.width >= 1024;
                }
                if (children) XFree(children);
                if (mapped) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void MovePointer(int x, int y) {
        XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
        // Xlib buffers the request and no reply is waited for here; without the flush it might not
        // reach the server.
        XFlush(display);
    }
    void PressKey(KeySym key) {
        // XTest takes a key code of the server's keyboard, not a KeySym. The release follows the
        // press, so the key is not left held down.
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }

    XvfbServer xvfb{"1024x768x24"};
    Display* display = nullptr;
    TempDir config;
    TempDir runtime;
    pid_t pid = -1;
};

TEST_F(SaverRunTest, PointerMovesDoNotEndItEscapeDoes) {
    Start(LUMO_SOURCE_DIR "/data");
    ASSERT_TRUE(WaitForWindow(10s));
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 10; ++i) {
        // The pointer goes from (100, 200) to (370, 290) in ten steps, all within the screen.
        MovePointer(100 + 30 * i, 200 + 10 * i);
        std::this_thread::sleep_for(50ms);
    }
    PressKey(XK_a);
    EXPECT_EQ(WaitForExit(1500ms), -1) << "the saver ended on pointer moves or an ordinary key";
    PressKey(XK_Escape);
    EXPECT_EQ(WaitForExit(5s), 0);
}

TEST_F(SaverRunTest, SigtermEndsItWithinTwoSeconds) {
    Start(LUMO_SOURCE_DIR "/data");
    ASSERT_TRUE(WaitForWindow(10s));
    std::this_thread::sleep_for(300ms);
    ::kill(pid, SIGTERM);
    // Status 0 and not 143 shows that the saver handled SIGTERM instead of dying of it.
    EXPECT_EQ(WaitForExit(2s), 0);
}

TEST_F(SaverRunTest, WithoutATopScriptItEndsByItself) {
    TempDir empty;
    // The folder holds a file but no scenescript.txt. No key or signal is sent, so the exit is the
    // saver's own doing.
    empty.Write("white.jpg", "not a picture");
    Start(empty.Path());
    EXPECT_EQ(WaitForExit(10s), 0);
}

}  // namespace

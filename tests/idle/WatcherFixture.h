// `lumo-brivane --on-idle` run on a private X server in an environment of its own (a
// private session bus, no system bus unless the test serves one, settings in memory,
// temporary XDG folders, a test audio sink), with the saver windows it brings up looked
// for on the display and its standard error (its copies' too) in one log.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/MappedWindows.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

using namespace std::chrono_literals;

class WatcherTest : public ::testing::Test {
protected:
    // A show of one camera scene: the live picture still in the middle.
    static constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
    static constexpr const char* kCamera =
        "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

    explicit WatcherTest(const std::string& screen = "1024x768x24", bool resetWhenLastClientLeaves = false)
        : xvfb(screen, resetWhenLastClientLeaves) {}

    void SetUp() override {
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.Address().empty()) << "no private session bus";
        IgnoreXErrors();
        display = XOpenDisplay(xvfb.Display().c_str());
        ASSERT_NE(display, nullptr);
        data.Write("scenescript.txt", kScene);
        data.Write("cam.txt", kCamera);
    }
    void TearDown() override {
        // The watcher runs in a process group of its own, with its copies: whatever of it
        // is left goes, also when the watcher itself has already been waited for.
        if (group > 0) ::kill(-group, SIGKILL);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (display) XCloseDisplay(display);
    }

    IsolatedEnvironment::Variables Environment() const {
        IsolatedEnvironment::Variables variables = IsolatedEnvironment::Make(
            home.Path(), runtime.Path(), systemBus, bus.Address(), "fakesink", displayName.empty() ? xvfb.Display() : displayName);
        variables.insert(variables.end(), extraVariables.begin(), extraVariables.end());
        if (!sourceWaitMs.empty()) variables.emplace_back("LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS", sourceWaitMs);
        return variables;
    }

    void Start(const std::vector<std::string>& arguments) {
        const auto environment = Environment();
        // Every XDG folder a temporary one of this test; the buses its own, or none.
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            // A test program that dies takes its watcher with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::unsetenv("XSCREENSAVER_WINDOW");
            ::unsetenv(kDelayVariable);
            // No Wayland session: the watcher is to find the X server's idle time or none.
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("WAYLAND_SOCKET");
            ::unsetenv("LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS");
            IsolatedEnvironment::Exec(environment, std::string(LUMO_BINARY_DIR) + "/lumo-brivane", arguments,
                                      home.Path() + "/stderr.txt");
        }
        ::setpgid(pid, pid);
        group = pid;
    }
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    std::string Log() const {
        std::ifstream in(home.Path() + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }
    // The pids of the copies started, from the watcher's --verbose lines, in order.
    std::vector<pid_t> Started() const {
        std::vector<pid_t> pids;
        const std::string log = Log();
        const std::regex line("started the saver \\(([0-9]+)\\)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            pids.push_back(static_cast<pid_t>(std::stol((*it)[1].str())));
        return pids;
    }
    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return condition();
    }

    struct Placed {
        int x, y, width, height;
    };
    // The saver's windows now shown, by their title, with their places on the screen.
    std::vector<Placed> SaverWindows() {
        std::vector<Placed> found;
        for (const MappedWindow& w : MappedTopLevelWindows(display))
            if (w.name == "LUMO Brivane screen saver") found.push_back({w.x, w.y, w.width, w.height});
        return found;
    }
    // Presses Escape until `ended` holds (a new saver may not take input at once).
    bool PressEscapeUntil(const std::function<bool()>& ended, std::chrono::milliseconds limit) {
        const KeyCode code = XKeysymToKeycode(display, XK_Escape);
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            XSync(display, False);
            if (WaitUntil(ended, 1s)) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    static constexpr const char* kDelayVariable = "LUMO_BRIVANE_IDLE_DELAY";

    XvfbServer xvfb;
    PrivateBus bus;
    Display* display = nullptr;
    TempDir home;
    TempDir runtime;
    TempDir data;
    std::string systemBus = IsolatedEnvironment::kNoBus;
    std::string displayName;  // the display the watcher is given; empty: the test's Xvfb
    IsolatedEnvironment::Variables extraVariables;  // more for the watcher and its copies
    std::string sourceWaitMs;  // $LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS; empty: not set (60 s)
    pid_t pid = -1;
    pid_t group = -1;  // the watcher's process group
};

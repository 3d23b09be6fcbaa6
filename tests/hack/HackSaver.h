// Copies of the saver run as xscreensaver hacks on a private X server two screens wide,
// each drawing into a window the test made, in an environment of their own: a private
// session bus, no system bus, settings in memory, temporary XDG folders and a test
// audio sink, so that nothing of this machine or its user is reached.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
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

class HackSaverTest : public ::testing::Test {
public:
    // The saver to run: the build's, or the hack entry point of an installed prefix when
    // $LUMO_TEST_INSTALLED_PREFIX names one (scripts/test-install sets it).
    static std::string InstalledPrefix() {
        const char* prefix = std::getenv("LUMO_TEST_INSTALLED_PREFIX");
        return prefix ? prefix : "";
    }
    static std::string SaverProgram() {
        const std::string prefix = InstalledPrefix();
        return prefix.empty() ? std::string(LUMO_BINARY_DIR) + "/lumo-brivane"
                              : prefix + "/libexec/xscreensaver/lumo-brivane";
    }

protected:
    // A show of one camera scene: the live picture large and still in the middle.
    static constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
    static constexpr const char* kCamera =
        "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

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
        for (Copy& copy : copies) {
            if (copy.pid <= 0) continue;
            ::kill(copy.pid, SIGKILL);
            ::waitpid(copy.pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
    }

    // A mapped window of the screen's default visual, as the daemon makes one, filled
    // with `background` (0xRRGGBB) until something draws into it.
    Window MakeWindow(int x, int y, int width, int height, unsigned long background = 0) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                                  background);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }
    static std::string Hex(Window window) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", window);
        return text;
    }

    // Starts a copy with `arguments`; `xscreensaverWindow` non-empty goes into
    // $XSCREENSAVER_WINDOW. Returns the copy's index.
    // `extra` variables are set besides the isolated environment's.
    size_t Start(const std::vector<std::string>& arguments, const std::string& xscreensaverWindow = {},
                 const IsolatedEnvironment::Variables& extra = {}) {
        IsolatedEnvironment::Variables environment = IsolatedEnvironment::Make(
            home.Path(), runtime.Path(), systemBus, bus.Address(), "fakesink", xvfb.Display());
        // Every XDG folder a temporary one of this test; the buses its own, or none.
        EXPECT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        environment.insert(environment.end(), extra.begin(), extra.end());
        Copy copy;
        copy.log = home.Path() + "/stderr-" + std::to_string(copies.size()) + ".txt";
        copy.pid = ::fork();
        if (copy.pid == 0) {
            if (xscreensaverWindow.empty()) ::unsetenv("XSCREENSAVER_WINDOW");
            else ::setenv("XSCREENSAVER_WINDOW", xscreensaverWindow.c_str(), 1);
            IsolatedEnvironment::Exec(environment, SaverProgram(), arguments, copy.log);
        }
        copies.push_back(copy);
        return copies.size() - 1;
    }
    // The exit status once copy `i` ended within `limit`; -1 while it still runs.
    int WaitForExit(size_t i, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (::waitpid(copies[i].pid, &status, WNOHANG) == copies[i].pid) {
                copies[i].pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    void Terminate(size_t i) { ::kill(copies[i].pid, SIGTERM); }
    std::string StandardError(size_t i) const {
        std::ifstream in(copies[i].log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The window's pixels in the rectangle, 0x00RRGGBB each; empty when unreadable.
    std::vector<uint32_t> Shot(Window window, int x, int y, int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }
    static size_t Colours(const std::vector<uint32_t>& pixels) {
        return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
    }
    static size_t Lit(const std::vector<uint32_t>& pixels) {
        return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }));
    }
    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
    // Shots of the whole window until the show fills it (not black and more than a few
    // colours), or `limit` has passed; the last shot.
    std::vector<uint32_t> WaitForShow(Window window, int width, int height, std::chrono::milliseconds limit) {
        std::vector<uint32_t> shot;
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            std::this_thread::sleep_for(200ms);
            shot = Shot(window, 0, 0, width, height);
        } while (std::chrono::steady_clock::now() < end && (Lit(shot) < shot.size() / 4 || Colours(shot) < 50));
        return shot;
    }
    // Shots of the rectangle until it holds more than one colour.
    std::vector<uint32_t> WaitForPicture(Window window, int x, int y, int width, int height,
                                         std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<uint32_t> shot = Shot(window, x, y, width, height);
            if (Colours(shot) > 1) return shot;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }

    struct Copy {
        pid_t pid = -1;
        std::string log;
    };

    XvfbServer xvfb{"2048x768x24"};
    PrivateBus bus;
    Display* display = nullptr;
    TempDir home;
    TempDir runtime;
    TempDir data;
    // No system bus unless a test serves one of its own (the private bus, never the real one).
    std::string systemBus = IsolatedEnvironment::kNoBus;
    std::vector<Copy> copies;
};

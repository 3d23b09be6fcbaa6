// The whole saver, `lumo-brivane s`, started on a private X server in an environment of
// its own: a private session bus, no system bus, settings in memory, temporary XDG
// folders and a test audio sink, so that nothing of this machine or its user is reached.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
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

class IsolatedSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.Address().empty()) << "no private session bus";
        IgnoreXErrors();
        display = XOpenDisplay(xvfb.Display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
    }

    // The saver's environment: nothing of this machine's user or system is reachable.
    IsolatedEnvironment::Variables Environment() const {
        IsolatedEnvironment::Variables variables = IsolatedEnvironment::Make(
            home.Path(), runtime.Path(), systemBus, bus.Address(), audioSink, xvfb.Display());
        variables.insert(variables.end(), extraVariables.begin(), extraVariables.end());
        return variables;
    }

    void Start(const std::vector<std::string>& arguments) {
        const auto environment = Environment();
        // Every variable set, every XDG folder a temporary one of this test, the buses
        // this test's own or none: the real logind is never reached.
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        pid = ::fork();
        if (pid == 0)
            IsolatedEnvironment::Exec(environment, program, arguments, home.Path() + "/stderr.txt");
    }
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    std::string StandardError() const {
        std::ifstream in(home.Path() + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The screen's pixels in the rectangle, 0x00RRGGBB each.
    std::vector<uint32_t> Shot(int x, int y, int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }
    // Shots of the middle of the screen until it is no longer one flat colour.
    std::vector<uint32_t> WaitForPicture(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::vector<uint32_t> shot;
        while (std::chrono::steady_clock::now() < end) {
            shot = Shot(412, 309, 200, 150);
            if (!shot.empty() && std::count(shot.begin(), shot.end(), shot[0]) < static_cast<long>(shot.size()) / 2)
                return shot;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    static size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }

    XvfbServer xvfb{"1024x768x24"};
    PrivateBus bus;
    Display* display = nullptr;
    TempDir home;
    TempDir runtime;
    TempDir data;
    std::string audioSink = "fakesink";
    // No system bus unless a test serves one of its own (a private bus, never the real one).
    std::string systemBus = IsolatedEnvironment::kNoBus;
    // Further variables a test sets for the saver.
    IsolatedEnvironment::Variables extraVariables;
    // The program Start runs: the one the build made unless a test runs a copy.
    std::string program = LUMO_BINARY_DIR "/lumo-brivane";
    pid_t pid = -1;
};


// `lumo-brivane --on-idle` on a Wayland session of the test's own: no X display unless the
// test gives one, a private session bus (with no idle monitor on it unless the test serves
// one), no system bus, settings in memory, temporary XDG folders, a test audio sink;
// $WAYLAND_DISPLAY only as the test gives it. The watcher runs in a process group of its
// own with its copies, and its standard error (its copies' too) is one log.
#pragma once

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

class WaylandWatcherTest : public ::testing::Test {
protected:
    // A show of one camera scene (with --camera none only its pictures' frames).
    static constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
    static constexpr const char* kCamera =
        "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";
    static constexpr const char* kTitle = "LUMO Brivane screen saver";

    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "no private session bus";
        data.Write("scenescript.txt", kScene);
        data.Write("cam.txt", kCamera);
    }
    void TearDown() override {
        if (group > 0) ::kill(-group, SIGKILL);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }

    // Starts the watcher with `arguments`; `waylandDisplay` empty: $WAYLAND_DISPLAY unset;
    // `sourceWaitMs` empty: $LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS unset (the 60 s);
    // `xDisplay` empty: $DISPLAY unset.
    void Start(const std::vector<std::string>& arguments, const std::string& waylandDisplay,
               const std::string& sourceWaitMs = "", const std::string& xDisplay = "") {
        IsolatedEnvironment::Variables environment = IsolatedEnvironment::Make(
            home.Path(), runtime.Path(), IsolatedEnvironment::kNoBus, bus.Address(), "fakesink", "unset below");
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        std::erase_if(environment, [](const auto& variable) { return variable.first == "DISPLAY"; });
        if (!xDisplay.empty()) environment.emplace_back("DISPLAY", xDisplay);
        if (!waylandDisplay.empty()) environment.emplace_back("WAYLAND_DISPLAY", waylandDisplay);
        if (!sourceWaitMs.empty()) environment.emplace_back("LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS", sourceWaitMs);
        started = std::chrono::steady_clock::now();
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            // A test program that dies takes its watcher with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XSCREENSAVER_WINDOW",
                                     "LUMO_BRIVANE_IDLE_DELAY", "LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS"})
                ::unsetenv(name);
            IsolatedEnvironment::Exec(environment, std::string(LUMO_BINARY_DIR) + "/lumo-brivane", arguments,
                                      home.Path() + "/stderr.txt");
        }
        ::setpgid(pid, pid);
        group = pid;
    }
    // The watcher's exit status (128 + signal), or -1 while it still runs after `limit`.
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

    PrivateBus bus;
    TempDir home;
    TempDir runtime;
    TempDir data;
    std::chrono::steady_clock::time_point started;
    pid_t pid = -1;
    pid_t group = -1;  // the watcher's process group
};

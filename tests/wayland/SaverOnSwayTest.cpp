// The saver on Wayland (SDL's Wayland driver) under sway, a tiling compositor, running
// headless as an unprivileged user: the saver covers the output full screen and ends on
// Escape (sent by wtype through a virtual keyboard) and on SIGTERM with status 0; a
// trying-out window that sway tiles to another size keeps going. Nothing of this machine
// or its user is reached: private session bus, no system bus, settings in memory,
// temporary XDG folders, no X display.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/idle/IdleMonitorMock.h"
#include "tests/support/BusMock.h"
#include "tests/support/IsolatedEnvironment.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/SwayServer.h"
#include "tests/support/TempDir.h"
#include "tests/wayland/SwayTree.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "LUMO Brivane screen saver";

class SaverOnSwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = SwayServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        if (::access("/usr/bin/wtype", X_OK) != 0) GTEST_SKIP() << "needs wtype (Debian package wtype)";
        sway = std::make_unique<SwayServer>();
        ASSERT_FALSE(sway->Socket().empty()) << "sway did not start; its log: " << sway->Log();
        ASSERT_FALSE(bus.Address().empty()) << "no private session bus";
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        sway.reset();
    }

    void Start(const std::vector<std::string>& arguments) {
        // The isolated environment, on Wayland instead of a display of X.
        const IsolatedEnvironment::Variables environment = IsolatedEnvironment::Make(
            home.Path(), runtime.Path(), IsolatedEnvironment::kNoBus, bus.Address(), "fakesink", "unused");
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        const std::string log = home.Path() + "/stderr.txt";
        pid = ::fork();
        if (pid == 0) {
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            ::unsetenv("DISPLAY");
            ::setenv("WAYLAND_DISPLAY", sway->Socket().c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "wayland", 1);
            if (std::FILE* file = std::freopen(log.c_str(), "w", stderr)) (void)file;
            const std::string program = std::string(LUMO_BINARY_DIR) + "/lumo-brivane";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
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
    std::string StandardError() const {
        std::ifstream in(home.Path() + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The saver's window as sway shows it, once it is there; null after `limit`.
    nlohmann::json WaitForWindow(std::chrono::milliseconds limit) const {
        return WaitForSwayWindow(sway->Ipc(), kTitle, limit);
    }
    // Types Escape through a virtual keyboard of its own. The saver binds the new
    // keyboard only when the seat announces it, so wtype waits a moment before the key.
    void TypeEscape() {
        const std::string command = "WAYLAND_DISPLAY='" + sway->Socket() + "' XDG_RUNTIME_DIR='" + runtime.Path() +
                                    "' /usr/bin/wtype -s 500 -k Escape";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Waits for the saver to show full screen on the whole output.
    void ExpectFullScreen() {
        const nlohmann::json window = WaitForWindow(30s);
        ASSERT_FALSE(window.is_null()) << "no saver window in sway's tree\n" << StandardError();
        EXPECT_EQ(window.value("fullscreen_mode", 0), 1) << window.dump();
        EXPECT_EQ(window["rect"].value("width", 0), 1024) << window.dump();
        EXPECT_EQ(window["rect"].value("height", 0), 768) << window.dump();
    }

    std::unique_ptr<SwayServer> sway;
    PrivateBus bus;
    TempDir home;
    TempDir runtime;
    pid_t pid = -1;
};

TEST_F(SaverOnSwayTest, TheSaverCoversTheOutputAndEscapeEndsIt) {
    Start({"s", "--camera", "virtual", "--verbose"});
    ExpectFullScreen();
    // Each try brings a keyboard that comes and goes; the first one the saver hears ends it.
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (status < 0 && std::chrono::steady_clock::now() < end) {
        TypeEscape();
        status = WaitForExit(2s);
    }
    EXPECT_EQ(status, 0) << StandardError();
}

TEST_F(SaverOnSwayTest, TheSaverCoversTheOutputAndSigtermEndsIt) {
    Start({"s", "--camera", "virtual", "--verbose", "--stats"});
    ExpectFullScreen();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20s), 0) << StandardError();
    EXPECT_NE(StandardError().find("stats: frames="), std::string::npos) << StandardError();
}

TEST_F(SaverOnSwayTest, ATiledTryingOutWindowKeepsGoingAtItsNewSize) {
    Start({"s", "--window", "640x480", "--camera", "virtual", "--verbose", "--stats"});
    const nlohmann::json window = WaitForWindow(30s);
    ASSERT_FALSE(window.is_null()) << StandardError();
    // sway tiles it to fill the output's workspace, whatever size it asked for.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (StandardError().find("the show is laid out again") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(StandardError().find("the show is laid out again"), std::string::npos) << StandardError();
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(WaitForExit(0ms), -1) << "the saver ended on the tiled size\n" << StandardError();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20s), 0) << StandardError();
    // More than the one frame it used to draw before ending.
    const std::string errors = StandardError();
    const size_t at = errors.find("stats: frames=");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_GT(std::stoi(errors.substr(at + 14)), 1) << errors;
}

// The idle watcher counts the monitors through SDL's Wayland video, which protects no
// show: no process of the watcher's may inhibit the desktop's screen saver even for a
// moment (an Inhibit and UnInhibit resets GNOME's and KDE's idle time). A recording
// org.freedesktop.ScreenSaver on the session bus hears every such call.
TEST_F(SaverOnSwayTest, TheWatcherAndItsCopiesNeverInhibitTheScreenSaver) {
    static constexpr const char* kXml = R"xml(<node><interface name="org.freedesktop.ScreenSaver">
        <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
                               <arg type="u" direction="out"/></method>
        <method name="UnInhibit"><arg type="u" direction="in"/></method>
      </interface></node>)xml";
    BusMock recorder(bus.Address(), {"org.freedesktop.ScreenSaver"}, {"/org/freedesktop/ScreenSaver", "/ScreenSaver"},
                     kXml, [](const std::string&, const std::string& method, GVariant*, const std::string&) {
                         BusMock::Answer answer;
                         if (method == "Inhibit") answer.reply = g_variant_new("(u)", 1u);
                         return answer;
                     });
    ASSERT_TRUE(recorder.Ready());
    IdleMonitorMock monitor(bus.Address());
    ASSERT_TRUE(monitor.Ready());
    Start({"--on-idle", "300", "--camera", "none", "--verbose"});
    ASSERT_TRUE(monitor.WaitForWatch(300000, 15s)) << StandardError();
    monitor.Fire();
    ExpectFullScreen();
    std::this_thread::sleep_for(1s);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20s), 0) << StandardError();
    EXPECT_NE(StandardError().find("started the saver"), std::string::npos) << StandardError();
    EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls().front();
}

}  // namespace

// The idle watcher on a Wayland session: on sway 1.7 (headless, as an unprivileged
// user), whose only idle notifier is org_kde_kwin_idle, an idle period starts a saver that
// shows on sway itself, and the next one needs activity (a key from wtype's virtual
// keyboard) and idle time again; the compositor's notifier comes after GNOME's idle
// monitor and before the X server's idle time; a watcher that starts before its
// compositor finds it once it is there, and loses it when the compositor ends; without
// any idle source the watcher waits, then exits 3, and an end signal during that wait
// ends it with 0.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/idle/IdleMonitorMock.h"
#include "tests/support/SwayServer.h"
#include "tests/support/XvfbServer.h"
#include "tests/wayland/SwayTree.h"
#include "tests/wayland/WaylandWatcherFixture.h"

namespace {

class SwayWatcherTest : public WaylandWatcherTest {
protected:
    void SetUp() override {
        if (const std::string missing = SwayServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        WaylandWatcherTest::SetUp();
    }
    void TearDown() override {
        WaylandWatcherTest::TearDown();
        sway.reset();
    }
    void StartSway() {
        sway = std::make_unique<SwayServer>();
        ASSERT_FALSE(sway->Socket().empty()) << "sway did not start; its log: " << sway->Log();
    }
    std::vector<std::string> WatcherArguments() const {
        return {"--on-idle", "2", "--camera", "none", "--data-dir", data.Path(), "--verbose"};
    }
    nlohmann::json SaverWindow(std::chrono::milliseconds limit) const {
        return WaitForSwayWindow(sway->Ipc(), kTitle, limit);
    }
    bool SaverWindowGone(std::chrono::milliseconds limit) const {
        return WaitUntil(
            [&] {
                const nlohmann::json tree = SwayTree(sway->Ipc());
                return !tree.is_discarded() && !FindNode(tree, kTitle);
            },
            limit);
    }
    // One key through a virtual keyboard of wtype's: activity on sway's seat.
    void TypeKey() {
        ASSERT_EQ(::access("/usr/bin/wtype", X_OK), 0) << "needs wtype (Debian package wtype)";
        const std::string command = "WAYLAND_DISPLAY='" + sway->Socket() + "' XDG_RUNTIME_DIR='" + runtime.Path() +
                                    "' /usr/bin/wtype -s 300 -k Shift_L";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // SIGTERM ends the watcher and its savers with 0.
    void EndWatcher(size_t showsStarted) {
        ::kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(20s), 0) << Log();
        EXPECT_EQ(Count("ended with status 0"), showsStarted) << Log();
        for (const pid_t copy : Started()) EXPECT_NE(::kill(copy, 0), 0) << "copy " << copy << " still runs";
        EXPECT_TRUE(SaverWindowGone(10s));
    }

    std::unique_ptr<SwayServer> sway;
};

TEST_F(SwayWatcherTest, AnIdlePeriodStartsTheSaverOnSwayThroughKwinIdle) {
    ASSERT_NO_FATAL_FAILURE(StartSway());
    Start(WatcherArguments(), sway->Socket());
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 30s)) << Log();
    EXPECT_TRUE(Logged("watching the compositor's idle notifier (org_kde_kwin_idle) for 2 s of idle time")) << Log();
    // It waited for the idle time: the show came no sooner than the 2 s.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    // The copy runs on Wayland (there is no X display), full screen on sway's output.
    const nlohmann::json window = SaverWindow(30s);
    ASSERT_FALSE(window.is_null()) << "no saver window in sway's tree\n" << Log();
    EXPECT_EQ(window.value("fullscreen_mode", 0), 1) << window.dump();
    EndWatcher(1);
}

TEST_F(SwayWatcherTest, AfterAShowEndsTheNextOneNeedsActivityAndIdleTimeAgain) {
    ASSERT_NO_FATAL_FAILURE(StartSway());
    Start(WatcherArguments(), sway->Socket());
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 30s)) << Log();
    ASSERT_FALSE(SaverWindow(30s).is_null()) << Log();

    // The show ends by itself (here: SIGTERM to the copy) while nobody comes back: the
    // session stays in the same idle period, so no other show starts.
    ::kill(Started()[0], SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 20s)) << Log();
    ASSERT_TRUE(SaverWindowGone(10s)) << Log();
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(Started().size(), 1u) << "a show started again without activity\n" << Log();

    // A key is activity; 2 s of idle time after it bring the next show.
    ASSERT_NO_FATAL_FAILURE(TypeKey());
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 2; }, 30s)) << Log();
    EXPECT_FALSE(SaverWindow(30s).is_null()) << Log();
    EndWatcher(2);
}

TEST_F(SwayWatcherTest, ACompositorThatComesDuringTheWaitIsFound) {
    // $WAYLAND_DISPLAY names a socket that is not there yet: a link that will lead to sway's.
    const std::string link = home.Path() + "/wayland-session";
    Start(WatcherArguments(), link);
    ASSERT_TRUE(WaitUntil([&] { return Logged("--on-idle: waiting up to 60 s for an idle source"); }, 15s)) << Log();
    EXPECT_TRUE(Logged("the Wayland display " + link + " cannot be reached")) << Log();
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(WaitForExit(0ms), -1) << Log();

    ASSERT_NO_FATAL_FAILURE(StartSway());
    std::filesystem::create_symlink(sway->Socket(), link);
    ASSERT_TRUE(WaitUntil([&] { return Logged("watching the compositor's idle notifier (org_kde_kwin_idle)"); }, 15s))
        << Log();
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 30s)) << Log();
    EXPECT_FALSE(SaverWindow(30s).is_null()) << Log();
    EndWatcher(1);
}

TEST_F(SwayWatcherTest, WhenTheCompositorEndsTheSourceIsLost) {
    ASSERT_NO_FATAL_FAILURE(StartSway());
    Start({"--on-idle", "600", "--camera", "none", "--data-dir", data.Path(), "--verbose"}, sway->Socket());
    ASSERT_TRUE(WaitUntil([&] { return Logged("watching the compositor's idle notifier"); }, 30s)) << Log();
    sway.reset();
    EXPECT_EQ(WaitForExit(20s), 1) << Log();
    EXPECT_TRUE(Logged("--on-idle: the compositor's idle notifier (org_kde_kwin_idle) was lost: the connection to "
                       "the compositor broke"))
        << Log();
}

TEST_F(SwayWatcherTest, OnWaylandTheCompositorComesBeforeTheXServersIdleTime) {
    // Xwayland's idle time would count only input to X clients.
    XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(StartSway());
    Start({"--on-idle", "600", "--camera", "none", "--verbose"}, sway->Socket(), "", xvfb.Display());
    EXPECT_TRUE(WaitUntil([&] { return Logged("watching "); }, 15s)) << Log();
    EXPECT_TRUE(Logged("watching the compositor's idle notifier (org_kde_kwin_idle) for 600 s of idle time")) << Log();
    EndWatcher(0);
}

TEST_F(SwayWatcherTest, GnomesIdleMonitorComesBeforeTheCompositor) {
    IdleMonitorMock monitor(bus.Address());
    ASSERT_TRUE(monitor.Ready());
    ASSERT_NO_FATAL_FAILURE(StartSway());
    Start({"--on-idle", "600", "--camera", "none", "--verbose"}, sway->Socket());
    EXPECT_TRUE(monitor.WaitForWatch(600000, 10s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return Logged("watching "); }, 15s)) << Log();
    EXPECT_TRUE(Logged("watching GNOME's idle monitor for 600 s of idle time")) << Log();
    EndWatcher(0);
}

TEST_F(WaylandWatcherTest, WithoutAnyIdleSourceItWaitsThenExitsThreeWithOneLine) {
    const std::string absent = runtime.Path() + "/wayland-absent";
    Start({"--on-idle", "5"}, absent, "1500");
    EXPECT_EQ(WaitForExit(20s), 3) << Log();
    // It looked for the whole wait before it gave up.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.rfind("lumo-brivane: --on-idle found no idle source within 1500 ms", 0), 0u) << log;
    // Each source's reason.
    EXPECT_NE(log.find("nothing on the session bus serves org.gnome.Mutter.IdleMonitor"), std::string::npos) << log;
    EXPECT_NE(log.find("the Wayland display " + absent + " cannot be reached"), std::string::npos) << log;
    EXPECT_NE(log.find("no X display ($DISPLAY is not set)"), std::string::npos) << log;
}

TEST_F(WaylandWatcherTest, AnEndSignalDuringTheWaitEndsTheWatcherWithZero) {
    Start({"--on-idle", "5", "--verbose"}, "");
    ASSERT_TRUE(WaitUntil([&] { return Logged("--on-idle: waiting up to 60 s for an idle source"); }, 15s)) << Log();
    EXPECT_TRUE(Logged("no Wayland display ($WAYLAND_DISPLAY is not set)")) << Log();
    ::kill(pid, SIGTERM);
    // Long before the minute is over.
    EXPECT_EQ(WaitForExit(5s), 0) << Log();
    EXPECT_FALSE(Logged("found no idle source")) << Log();
}

}  // namespace

// The idle watcher as a user or a systemd unit runs it: on GNOME's idle monitor (played
// on the private session bus) and on the X server's idle time; one set of savers at a
// time, watching again after they end, its savers ended with it; one copy per monitor.
#include "tests/idle/IdleMonitorMock.h"
#include "tests/idle/WatcherFixture.h"

#include <X11/extensions/Xrandr.h>

namespace {

class GnomeWatcherTest : public WatcherTest {
public:
    explicit GnomeWatcherTest(const std::string& screen = "1024x768x24") : WatcherTest(screen) {}

protected:
    void SetUp() override {
        WatcherTest::SetUp();
        monitor = std::make_unique<IdleMonitorMock>(bus.Address());
        ASSERT_TRUE(monitor->Ready());
    }
    void TearDown() override {
        WatcherTest::TearDown();
        monitor.reset();
    }
    std::unique_ptr<IdleMonitorMock> monitor;
};

TEST_F(GnomeWatcherTest, AFireStartsOneSaverAndAfterItEndsTheNextFireStartsAnother) {
    Start({"--on-idle", "300", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 10s)) << Log();
    // The watcher says so once the monitor's answer reached it, a moment after the monitor
    // took the watch.
    EXPECT_TRUE(WaitUntil([&] { return Logged("watching GNOME's idle monitor for 300 s of idle time"); }, 10s))
        << Log();
    EXPECT_TRUE(SaverWindows().empty()) << "a saver came before the session was idle";

    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 15s)) << Log();
    const std::vector<Placed> shown = SaverWindows();
    EXPECT_EQ(shown[0].width, 1024);
    EXPECT_EQ(shown[0].height, 768);

    // A fire while it runs starts nothing.
    monitor->Fire();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(Started().size(), 1u) << Log();
    EXPECT_EQ(SaverWindows().size(), 1u);

    // Activity does not end it; its own rules do: Escape.
    ASSERT_TRUE(PressEscapeUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows().empty(); }, 5s));

    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 2 && SaverWindows().size() == 1; }, 15s)) << Log();

    // The watcher's end ends its saver; both with 0.
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
    EXPECT_EQ(Count("ended with status 0"), 2u) << Log();
    for (const pid_t copy : Started()) EXPECT_NE(::kill(copy, 0), 0) << "copy " << copy << " still runs";
    // The watch was removed from the monitor on the way out.
    EXPECT_TRUE(monitor->Watches().empty());
}

TEST_F(GnomeWatcherTest, TheDelayDefaultsToTheDesktopsAndTheSaverGetsTheOptionsGiven) {
    // The desktop's delay as the power readings find it: the isolated environment has no
    // GSettings schemas (its XDG_DATA_DIRS is the test's), so the X server's timeout.
    XSetScreenSaver(display, 42, 0, DefaultBlanking, DefaultExposures);
    XSync(display, False);
    const guint64 expected = 42000;

    Start({"--on-idle", "--camera", "virtual", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(expected, 10s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return Logged("for " + std::to_string(expected / 1000) + " s of idle time"); }, 10s))
        << Log();
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 15s)) << Log();
    // The copy played this test's data with the virtual camera: the options went on.
    EXPECT_TRUE(WaitUntil([&] { return Log().find("data directory: " + data.Path()) != std::string::npos; }, 10s))
        << Log();
    EXPECT_EQ(Log().find("camera: "), std::string::npos) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
}

TEST_F(GnomeWatcherTest, AfterTheShellRestartsTheWatchIsAddedOnTheNewMonitor) {
    Start({"--on-idle", "300", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 10s)) << Log();
    // The watch is in place once the watcher has the monitor's answer.
    ASSERT_TRUE(WaitUntil([&] { return Logged("watching GNOME's idle monitor"); }, 10s)) << Log();
    // The monitor goes away with its connection and comes back on another one.
    monitor.reset();
    monitor = std::make_unique<IdleMonitorMock>(bus.Address());
    ASSERT_TRUE(monitor->Ready());
    ASSERT_TRUE(monitor->WaitForWatch(300000, 10s)) << Log();
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 15s)) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
}

TEST_F(GnomeWatcherTest, ASecondWatcherAndWrongUseEndWithOneLine) {
    Start({"--on-idle", "300"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 10s)) << Log();
    const pid_t first = pid;
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {{"--on-idle", "300"}, 1},        // another watcher runs
        {{"--on-idle", "0"}, 2},          // no delay
        {{"--on-idle=-5"}, 2},
        {{"--on-idle", "s"}, 2},          // the watcher starts the saver itself
        {{"--on-idle", "-root"}, 2},
        {{"--on-idle", "--monitor", "1"}, 2},
        {{"s", "--monitor", "x"}, 2},
    };
    for (const Case& c : cases) {
        pid = -1;
        Start(c.arguments);
        EXPECT_EQ(WaitForExit(10s), c.status) << c.arguments.back();
        const std::string log = Log();
        EXPECT_EQ(log.rfind("lumo-brivane: ", 0), 0u) << log;
        EXPECT_EQ(log.find("lumo-brivane: ", 1), std::string::npos) << "more than one message\n" << log;
    }
    pid = first;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(10s), 0);
}

class XIdleWatcherTest : public WatcherTest {};

TEST_F(XIdleWatcherTest, TheXServersIdleTimeStartsTheSaverOncePerIdlePeriod) {
    // The session bus has no idle monitor: the X server's idle time is used.
    Start({"--on-idle", "1", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 20s)) << Log();
    EXPECT_NE(Log().find("watching the X server's idle time for 1 s"), std::string::npos) << Log();
    // While it runs, the idle time goes on growing: nothing more starts.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Started().size(), 1u) << Log();
    // Escape is activity and ends the saver; the next second of idle time brings it back.
    ASSERT_TRUE(PressEscapeUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 2 && SaverWindows().size() == 1; }, 20s)) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
    EXPECT_EQ(Count("ended with status 0"), 2u) << Log();
}

TEST_F(XIdleWatcherTest, WithoutAnIdleSourceItRefusesWithOneLineAndStatusThree) {
    displayName = ":9876";  // no such display
    sourceWaitMs = "0";     // one look, no wait
    Start({"--on-idle", "5"});
    EXPECT_EQ(WaitForExit(15s), 3);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("GNOME's idle monitor"), std::string::npos) << log;
    EXPECT_NE(log.find("no Wayland display"), std::string::npos) << log;
    EXPECT_NE(log.find("the X display :9876 cannot be opened"), std::string::npos) << log;
}

// Two monitors side by side on one 2048x768 screen, as RandR monitors the test sets (they
// last while its connection is open).
class TwoMonitorWatcherTest : public GnomeWatcherTest {
protected:
    void SetUp() override {
        GnomeWatcherTest::SetUp();
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        for (int i = 0; i < 2; ++i) {
            XRRMonitorInfo* m = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
            m->name = XInternAtom(display, i == 0 ? "LEFT" : "RIGHT", False);
            m->x = i * 1024;
            m->y = 0;
            m->width = 1024;
            m->height = 768;
            m->mwidth = 270;
            m->mheight = 203;
            m->primary = i == 0;
            // The left one takes the screen's output: no monitor for the whole screen stays.
            if (i == 0) m->outputs[0] = resources->outputs[0];
            XRRSetMonitor(display, root, m);
            XFree(m);
        }
        XRRFreeScreenResources(resources);
        XSync(display, False);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        XRRFreeMonitors(monitors);
        ASSERT_EQ(count, 2);
    }

public:
    TwoMonitorWatcherTest() : GnomeWatcherTest("2048x768x24") {}
};

TEST_F(TwoMonitorWatcherTest, EachMonitorGetsACopyOnlyOneStreamsTheCameraAndOneEndingEndsBoth) {
    Start({"--on-idle", "300", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 10s)) << Log();
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 2; }, 20s)) << Log();
    std::vector<Placed> shown = SaverWindows();
    std::sort(shown.begin(), shown.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    EXPECT_EQ(shown[0].x, 0);
    EXPECT_EQ(shown[1].x, 1024);
    for (const Placed& p : shown) {
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.width, 1024);
        EXPECT_EQ(p.height, 768);
    }
    EXPECT_NE(Log().find("for monitor 2 of 2"), std::string::npos) << Log();
    // Exactly one copy runs without the camera, the music and the power timer.
    EXPECT_TRUE(WaitUntil([&] { return Count("another copy shows the camera") == 1; }, 10s)) << Log();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(Count("another copy shows the camera"), 1u) << Log();
    ASSERT_EQ(Started().size(), 2u) << Log();

    // One copy ends: the watcher ends the other and watches again.
    ::kill(Started()[0], SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 2; }, 15s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows().empty(); }, 5s));
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 4 && SaverWindows().size() == 2; }, 20s)) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
    EXPECT_EQ(Count("ended with status 0"), 4u) << Log();
}

}  // namespace

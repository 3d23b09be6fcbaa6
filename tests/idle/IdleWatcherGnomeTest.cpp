// The idle watcher with GNOME's blank and lock played on the private session bus (its
// idle monitor, the shell's screen shield and the session manager) and GNOME's settings
// from schemas of the test's own: the show comes a margin before GNOME would blank, holds
// the session's idle inhibitor while it runs, hands the screen back to the shield after
// its time; the person's end locks where GNOME would have locked by then, and only then;
// the shield coming ends the show and no show starts under it; a copy killed where its
// end would have locked gets the session locked by the watcher.
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>

#include "tests/idle/GnomeDesktopMock.h"
#include "tests/idle/IdleMonitorMock.h"
#include "tests/idle/WatcherFixture.h"

namespace {

// GNOME's session and screen-saver settings with the test's defaults (GSettings in memory
// gives each key its schema's default).
std::string SchemaXml(int idleDelay, bool lockEnabled, int lockDelay) {
    return "<schemalist>"
           "<schema id='org.gnome.desktop.session' path='/org/gnome/desktop/session/'>"
           "<key name='idle-delay' type='u'><default>" +
           std::to_string(idleDelay) +
           "</default></key></schema>"
           "<schema id='org.gnome.desktop.screensaver' path='/org/gnome/desktop/screensaver/'>"
           "<key name='lock-enabled' type='b'><default>" +
           std::string(lockEnabled ? "true" : "false") +
           "</default></key>"
           "<key name='lock-delay' type='u'><default>" +
           std::to_string(lockDelay) + "</default></key></schema></schemalist>";
}

class GnomeDesktopWatcherTest : public WatcherTest {
protected:
    void SetUp() override {
        WatcherTest::SetUp();
        monitor = std::make_unique<IdleMonitorMock>(bus.Address());
        ASSERT_TRUE(monitor->Ready());
        gnome = std::make_unique<GnomeDesktopMock>(bus.Address());
        ASSERT_TRUE(gnome->Ready());
    }
    void TearDown() override {
        WatcherTest::TearDown();
        gnome.reset();
        monitor.reset();
    }
    // GNOME blanks after `idleDelay` s and locks `lockDelay` s later when `lockEnabled`.
    void UseSettings(int idleDelay, bool lockEnabled, int lockDelay) {
        const std::string folder = schemas.Path();
        schemas.Write("test.gschema.xml", SchemaXml(idleDelay, lockEnabled, lockDelay));
        const std::string command = "glib-compile-schemas --strict '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        extraVariables.push_back({"GSETTINGS_SCHEMA_DIR", folder});
    }
    // Fires the idle watch until a saver window is shown.
    bool ShowComes(std::chrono::milliseconds limit) {
        monitor->Fire();
        return WaitUntil([&] { return SaverWindows().size() == 1; }, limit);
    }

    TempDir schemas;
    std::unique_ptr<IdleMonitorMock> monitor;
    std::unique_ptr<GnomeDesktopMock> gnome;
};

TEST_F(GnomeDesktopWatcherTest, TheShowComesBeforeTheBlankHoldsTheInhibitorAndAfterItsTimeTheShieldTakesOver) {
    UseSettings(30, true, 0);
    Start({"--on-idle", "--show-for", "4", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    // 10 s before GNOME's blank.
    ASSERT_TRUE(monitor->WaitForWatch(20000, 15s)) << Log();
    EXPECT_EQ(gnome->session->Count("org.gnome.SessionManager.Inhibit"), 0u) << "inhibited before the show";

    ASSERT_TRUE(ShowComes(20s)) << Log();
    // Taken before the show came, as the session manager's idle inhibitor of this program.
    const std::vector<std::string> calls = gnome->session->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "org.gnome.SessionManager.Inhibit(('lumo-brivane', 0, 'showing the screen saver', 8))");
    EXPECT_EQ(gnome->inhibits.load(), 1);
    EXPECT_FALSE(gnome->active.load());

    // After its time the shield is asked to blank, the inhibitor goes and so does the show.
    ASSERT_TRUE(gnome->shield->WaitForCall("org.gnome.ScreenSaver.SetActive((true,))", 20s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows().empty(); }, 5s));
    EXPECT_EQ(gnome->inhibits.load(), 0);
    EXPECT_TRUE(gnome->active.load());
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.Lock"), 0u) << "the shield locks by its own settings";

    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
}

TEST_F(GnomeDesktopWatcherTest, ThePersonsEndLocksOnlyWhereGnomeWouldHaveLockedByThen) {
    // The show starts after 6 s of idle time (half of GNOME's 12 s before its blank); GNOME
    // would have locked at 12 + 2 s: 8 s into the show.
    UseSettings(12, true, 2);
    Start({"--on-idle", "--camera", "none", "--data-dir", data.Path(), "--verbose", "--show-for", "0"});
    ASSERT_TRUE(monitor->WaitForWatch(6000, 15s)) << Log();

    // At once: no lock.
    ASSERT_TRUE(ShowComes(20s)) << Log();
    ASSERT_TRUE(PressEscapeUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.Lock"), 0u) << Log();
    EXPECT_TRUE(WaitUntil([&] { return gnome->inhibits.load() == 0; }, 5s));

    // After 9 s: GNOME would have locked, so the end locks, and the show's window is
    // still up when the lock is asked for.
    const auto shownAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(ShowComes(20s)) << Log();
    std::this_thread::sleep_until(shownAt + 9s);
    ASSERT_TRUE(PressEscapeUntil([&] { return gnome->shield->Count("org.gnome.ScreenSaver.Lock") == 1; }, 15s))
        << Log();
    EXPECT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 2; }, 15s)) << Log();
    EXPECT_TRUE(gnome->active.load());
    const std::vector<std::string> shieldCalls = gnome->shield->Calls();
    // Locked, then asked whether the lock is there before the window went.
    const auto lock = std::find(shieldCalls.begin(), shieldCalls.end(), "org.gnome.ScreenSaver.Lock(())");
    ASSERT_NE(lock, shieldCalls.end());
    EXPECT_NE(std::find(lock, shieldCalls.end(), "org.gnome.ScreenSaver.GetActive(())"), shieldCalls.end());
}

TEST_F(GnomeDesktopWatcherTest, TheShieldComingEndsTheShowAndNoShowStartsUnderIt) {
    UseSettings(300, true, 0);
    Start({"--on-idle", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(290000, 15s)) << Log();
    ASSERT_TRUE(ShowComes(20s)) << Log();

    // The person locks the screen (the shield comes): the show is gone within 2 s of it.
    gnome->SetActive(true);
    const auto lockedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_LT(std::chrono::steady_clock::now() - lockedAt, 4s) << Log();
    EXPECT_TRUE(Logged("the screen was blanked or the session locked")) << Log();
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.Lock"), 0u) << "locked already";

    // While locked an idle period starts nothing.
    monitor->Fire();
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Started().size(), 1u) << Log();
    EXPECT_TRUE(Logged("the session is locked: no show")) << Log();

    // Unlocked, the next idle period starts a show.
    gnome->SetActive(false);
    ASSERT_TRUE(ShowComes(20s)) << Log();
    EXPECT_EQ(Started().size(), 2u);
}

TEST_F(GnomeDesktopWatcherTest, ACopyKilledWhereItsEndWouldHaveLockedGetsTheSessionLockedByTheWatcher) {
    UseSettings(300, true, 0);
    Start({"--on-idle", "--lock", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(290000, 15s)) << Log();
    ASSERT_TRUE(ShowComes(20s)) << Log();
    ASSERT_EQ(Started().size(), 1u);
    ::kill(Started()[0], SIGKILL);
    EXPECT_TRUE(gnome->shield->WaitForCall("org.gnome.ScreenSaver.Lock", 10s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return gnome->inhibits.load() == 0; }, 5s));
    EXPECT_TRUE(Logged("the session is locked, as its end would have")) << Log();
}

TEST_F(GnomeDesktopWatcherTest, ASaverStartedAloneTakesItsShowTimeAndTheLockOption) {
    UseSettings(300, true, 0);
    // Its show time over, it ends by itself and the shield blanks; nothing is locked.
    Start({"s", "--show-for", "2", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 20s)) << Log();
    EXPECT_EQ(WaitForExit(20s), 0) << Log();
    EXPECT_TRUE(Logged("the show time is over")) << Log();
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.SetActive((true,))"), 1u);
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.Lock"), 0u);

    // --lock: Escape at once locks all the same.
    gnome->SetActive(false);
    Start({"s", "--lock", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 20s)) << Log();
    ASSERT_TRUE(PressEscapeUntil([&] { return WaitForExit(0ms) == 0; }, 20s)) << Log();
    EXPECT_EQ(gnome->shield->Count("org.gnome.ScreenSaver.Lock"), 1u) << Log();
    EXPECT_TRUE(Logged("the session is locked")) << Log();
}

TEST_F(GnomeDesktopWatcherTest, AHungDesktopCostsAtMostTwoSecondsACallAndTheShowGoesOn) {
    UseSettings(300, true, 0);
    gnome->silent = true;
    Start({"--on-idle", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(290000, 15s)) << Log();
    const auto fired = std::chrono::steady_clock::now();
    // Whether the session is locked, then the inhibitor: neither answered.
    ASSERT_TRUE(ShowComes(30s)) << Log();
    EXPECT_LT(std::chrono::steady_clock::now() - fired, 15s) << "a call waited longer than 2 s";
    EXPECT_TRUE(Logged("no idle inhibitor")) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20s), 0) << Log();
}

}  // namespace

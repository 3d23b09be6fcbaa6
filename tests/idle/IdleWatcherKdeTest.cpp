// The idle watcher with KDE's screen locker played on the private session bus and its
// settings in the test's kscreenlockerrc: the show comes 10 s before the locker's
// timeout, holds the locker's inhibitor, and after its time the locker takes over; the
// person's end locks where the locker would have by then.
#include "tests/idle/IdleMonitorMock.h"
#include "tests/idle/KdeDesktopMock.h"
#include "tests/idle/WatcherFixture.h"

namespace {

class KdeDesktopWatcherTest : public WatcherTest {
protected:
    void SetUp() override {
        WatcherTest::SetUp();
        monitor = std::make_unique<IdleMonitorMock>(bus.Address());
        ASSERT_TRUE(monitor->Ready());
        kde = std::make_unique<KdeDesktopMock>(bus.Address());
        ASSERT_TRUE(kde->Ready());
    }
    void TearDown() override {
        WatcherTest::TearDown();
        kde.reset();
        monitor.reset();
    }
    // The locker's settings, in the folder the watcher takes as $XDG_CONFIG_HOME.
    void UseSettings(const std::string& text) { home.Write("config/kscreenlockerrc", text); }

    std::unique_ptr<IdleMonitorMock> monitor;
    std::unique_ptr<KdeDesktopMock> kde;
};

TEST_F(KdeDesktopWatcherTest, TheShowComesBeforeTheLockerHoldsItsInhibitorAndHandsTheScreenBack) {
    UseSettings("[Daemon]\nAutolock=true\nTimeout=1\n");
    Start({"--on-idle", "--show-for", "3", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(50000, 15s)) << Log();
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 20s)) << Log();
    EXPECT_EQ(kde->locker->Count("org.freedesktop.ScreenSaver.Inhibit(('lumo-brivane', 'showing the screen saver'))"),
              1u);
    EXPECT_EQ(kde->inhibits.load(), 1);
    ASSERT_TRUE(kde->locker->WaitForCall("org.freedesktop.ScreenSaver.SetActive((true,))", 20s)) << Log();
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows().empty() && kde->inhibits.load() == 0; }, 15s)) << Log();
    EXPECT_TRUE(kde->active.load());
}

TEST_F(KdeDesktopWatcherTest, ThePersonsEndLocksWhereTheLockerWouldHaveAndOutOfRangeSettingsAreItsDefaults) {
    // A timeout out of range counts as KDE's 5 minutes: the show comes after 290 s, and
    // the locker would have locked 10 s into it.
    UseSettings("[Daemon]\nTimeout=-4\n");
    Start({"--on-idle", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(290000, 15s)) << Log();
    const auto shown = std::chrono::steady_clock::now();
    monitor->Fire();
    ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 20s)) << Log();
    std::this_thread::sleep_until(shown + 11s);
    ASSERT_TRUE(PressEscapeUntil([&] { return kde->locker->Count("org.freedesktop.ScreenSaver.Lock") == 1; }, 15s))
        << Log();
    EXPECT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_TRUE(kde->active.load());
}

}  // namespace

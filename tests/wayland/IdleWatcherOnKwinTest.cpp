// The idle watcher on KDE Plasma's compositor: KWin (virtual back end, a runtime folder
// and session bus of the test's own) offers ext_idle_notifier_v1 besides its older
// org_kde_kwin_idle, and the watcher takes the standard one; an idle period starts a
// saver, and SIGTERM ends the watcher and the saver with 0.
#include <memory>

#include "tests/support/KwinServer.h"
#include "tests/wayland/WaylandWatcherFixture.h"

namespace {

class KwinWatcherTest : public WaylandWatcherTest {
protected:
    void SetUp() override {
        if (const std::string missing = KwinServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        WaylandWatcherTest::SetUp();
        kwin = std::make_unique<KwinServer>(bus.Address());
        ASSERT_FALSE(kwin->Socket().empty()) << "KWin did not start; its log: " << kwin->Log();
    }
    void TearDown() override {
        WaylandWatcherTest::TearDown();
        kwin.reset();
    }
    std::unique_ptr<KwinServer> kwin;
};

TEST_F(KwinWatcherTest, AnIdlePeriodStartsTheSaverThroughExtIdleNotify) {
    Start({"--on-idle", "2", "--camera", "none", "--data-dir", data.Path(), "--verbose"}, kwin->Socket());
    ASSERT_TRUE(WaitUntil([&] { return Logged("watching the compositor's idle notifier"); }, 30s)) << Log();
    EXPECT_TRUE(Logged("watching the compositor's idle notifier (ext-idle-notify-v1) for 2 s of idle time")) << Log();
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 30s)) << Log();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    // The copy's window covers KWin's output.
    const std::string shown = std::string(kTitle) + " fullscreen=true 1024x768";
    const auto saverShown = [&] {
        for (const std::string& window : kwin->Windows())
            if (window == shown) return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(saverShown, 30s)) << Log() << "\nKWin's log: " << kwin->Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(20s), 0) << Log();
    EXPECT_EQ(Count("ended with status 0"), 1u) << Log();
    for (const pid_t copy : Started()) EXPECT_NE(::kill(copy, 0), 0) << "copy " << copy << " still runs";
    EXPECT_FALSE(saverShown());
}

}  // namespace

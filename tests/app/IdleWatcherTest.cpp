// The idle watcher's decisions on a fake launcher: one set of copies at a time, one per
// monitor; the others ended when one ends; its own end waits for its copies.
#include <gtest/gtest.h>

#include "app/IdleWatcher.h"
#include "platform/fake/FakeSaverLauncher.h"

namespace {

using Calls = std::vector<std::string>;
using State = IdleWatcher::State;

TEST(IdleWatcherTest, AnIdleReportStartsOneCopyAndFurtherReportsWhileItRunsStartNothing) {
    FakeSaverLauncher launcher;
    IdleWatcher watcher(launcher, 300);
    watcher.OnIdle();
    watcher.OnIdle();
    // A start entry reads as monitor index, monitor count, delay and, after the arrow, the id the
    // launcher gave the copy. Ids keep rising, so the second show's copy is 2 although copy 1 is
    // gone.
    EXPECT_EQ(launcher.calls, (Calls{"start 0/1 300 -> 1"}));
    EXPECT_EQ(watcher.GetState(), State::Running);
    watcher.OnSaverExited(1, 0);
    EXPECT_EQ(watcher.GetState(), State::Watching);
    watcher.OnIdle();
    EXPECT_EQ(launcher.calls, (Calls{"start 0/1 300 -> 1", "start 0/1 300 -> 2"}));
    EXPECT_EQ(watcher.Copies(), (std::vector<int32_t>{2}));
}

TEST(IdleWatcherTest, OneCopyPerMonitorAndWhenOneEndsTheOthersAreAskedToEnd) {
    FakeSaverLauncher launcher;
    launcher.monitors = 3;
    IdleWatcher watcher(launcher, 60);
    watcher.OnIdle();
    EXPECT_EQ(launcher.calls, (Calls{"start 0/3 60 -> 1", "start 1/3 60 -> 2", "start 2/3 60 -> 3"}));
    watcher.OnSaverExited(2, 0);
    EXPECT_EQ(watcher.GetState(), State::Ending);
    // Three starts and two stops: copy 2 has already ended, so the stop requests go to 1 and 3
    // alone.
    EXPECT_EQ(launcher.calls.size(), 5u);
    // Idle reports while the others shut down start nothing.
    watcher.OnIdle();
    watcher.OnSaverExited(1, 0);
    EXPECT_EQ(watcher.GetState(), State::Ending);
    watcher.OnSaverExited(3, 0);
    EXPECT_EQ(watcher.GetState(), State::Watching);
    EXPECT_EQ(launcher.calls,
              (Calls{"start 0/3 60 -> 1", "start 1/3 60 -> 2", "start 2/3 60 -> 3", "stop 1", "stop 3"}));
}

TEST(IdleWatcherTest, TheEndRequestStopsTheCopiesOnceAndFinishesWhenTheyAreGone) {
    FakeSaverLauncher launcher;
    launcher.monitors = 2;
    IdleWatcher watcher(launcher, 600);
    watcher.OnIdle();
    watcher.OnEndRequested();
    EXPECT_EQ(watcher.GetState(), State::Stopping);
    // An idle report in the Stopping state must start nothing, or the watcher would have a new
    // copy to wait for.
    watcher.OnIdle();
    watcher.OnSaverExited(1, 0);
    // Copy 2 is still running, and the watcher is finished only when its last copy has gone.
    EXPECT_FALSE(watcher.Finished());
    watcher.OnSaverExited(2, 0);
    EXPECT_TRUE(watcher.Finished());
    EXPECT_EQ(launcher.calls, (Calls{"start 0/2 600 -> 1", "start 1/2 600 -> 2", "stop 1", "stop 2"}));
}

TEST(IdleWatcherTest, ASecondEndRequestKillsWhatIsLeft) {
    FakeSaverLauncher launcher;
    launcher.monitors = 2;
    IdleWatcher watcher(launcher, 600);
    watcher.OnIdle();
    watcher.OnEndRequested();
    watcher.OnSaverExited(1, 0);
    // Copy 1 has exited by now, so the second request kills copy 2 and leaves the dead id alone.
    watcher.OnEndRequested();
    watcher.OnSaverExited(2, 137);
    EXPECT_TRUE(watcher.Finished());
    EXPECT_EQ(launcher.calls, (Calls{"start 0/2 600 -> 1", "start 1/2 600 -> 2", "stop 1", "stop 2", "kill 2"}));
}

TEST(IdleWatcherTest, AnEndRequestWhileOneCopyEndsDoesNotAskTheOthersTwice) {
    FakeSaverLauncher launcher;
    launcher.monitors = 2;
    IdleWatcher watcher(launcher, 600);
    watcher.OnIdle();
    watcher.OnSaverExited(1, 0);
    // The exit of copy 1 has already asked copy 2 to stop, so this request sends nothing and only
    // moves the state from Ending to Stopping. That move still matters: from Ending, the exit of
    // copy 2 would lead back to Watching and not to the finish.
    watcher.OnEndRequested();
    EXPECT_EQ(watcher.GetState(), State::Stopping);
    watcher.OnSaverExited(2, 0);
    EXPECT_TRUE(watcher.Finished());
    EXPECT_EQ(launcher.calls, (Calls{"start 0/2 600 -> 1", "start 1/2 600 -> 2", "stop 2"}));
}

TEST(IdleWatcherTest, AnEndRequestWithNothingRunningFinishesAtOnce) {
    FakeSaverLauncher launcher;
    IdleWatcher watcher(launcher, 600);
    watcher.OnEndRequested();
    EXPECT_TRUE(watcher.Finished());
    // Once finished, the watcher ignores idle reports, so a late one starts no copy.
    watcher.OnIdle();
    EXPECT_TRUE(launcher.calls.empty());
}

TEST(IdleWatcherTest, FailedStartsLeaveTheWatcherWatchingOrRunTheCopiesThatStarted) {
    FakeSaverLauncher launcher;
    // Monitor 0 cannot start. With one monitor no copy runs and the state stays Watching, ready
    // for the next report. With two monitors the copy on monitor 1 runs alone; it gets id 1, as
    // the failed starts used up no id.
    launcher.failingMonitors = {0};
    IdleWatcher watcher(launcher, 600);
    watcher.OnIdle();
    EXPECT_EQ(watcher.GetState(), State::Watching);
    launcher.monitors = 2;
    watcher.OnIdle();
    EXPECT_EQ(watcher.GetState(), State::Running);
    EXPECT_EQ(watcher.Copies(), (std::vector<int32_t>{1}));
    // An exit of an id it never started changes nothing.
    watcher.OnSaverExited(7, 0);
    EXPECT_EQ(watcher.GetState(), State::Running);
}

TEST(IdleWatcherTest, TheMonitorCountIsHeldToASaneRange) {
    // Answers below 1 become 1, so a show still starts, and 100 is cut to 16, which bounds the
    // number of copies started.
    for (const auto& [answer, expected] : std::vector<std::pair<int32_t, size_t>>{{0, 1}, {-3, 1}, {100, 16}}) {
        FakeSaverLauncher launcher;
        launcher.monitors = answer;
        IdleWatcher watcher(launcher, 600);
        watcher.OnIdle();
        EXPECT_EQ(watcher.Copies().size(), expected) << answer;
    }
}

// A command-line delay of 0 means none was given. A desktop delay of 0, -1 or nullopt counts as
// none too, which leaves 600 seconds.
TEST(IdleWatcherTest, TheDelayComesFromTheCommandLineElseTheDesktopElseTenMinutes) {
    EXPECT_EQ(IdleWatcher::ChooseDelay(5, 300), 5);
    EXPECT_EQ(IdleWatcher::ChooseDelay(0, 300), 300);
    EXPECT_EQ(IdleWatcher::ChooseDelay(0, 0), 600);
    EXPECT_EQ(IdleWatcher::ChooseDelay(0, -1), 600);
    EXPECT_EQ(IdleWatcher::ChooseDelay(0, std::nullopt), 600);
}

TEST(IdleWatcherTest, TheDelayVariableTakesOnlyWholePositiveSeconds) {
    EXPECT_EQ(IdleWatcher::ParseDelay("600"), 600);
    EXPECT_EQ(IdleWatcher::ParseDelay("1"), 1);
    EXPECT_EQ(IdleWatcher::ParseDelay("2147483647"), 2147483647);
    // The whole text has to be digits: a sign, a leading space or a trailing letter refuses it,
    // where strtol would read 5 from both " 5" and "5s". 2147483648 is one more than int32_t can
    // hold, so it is refused and not wrapped or cut to the maximum.
    for (const char* bad : {"", "0", "-5", "+5", " 5", "5s", "2147483648", "99999999999999999999", "0x10"})
        EXPECT_EQ(IdleWatcher::ParseDelay(bad), std::nullopt) << bad;
    // getenv gives a null pointer for a variable that is not set, so null has to count as no
    // delay.
    EXPECT_EQ(IdleWatcher::ParseDelay(nullptr), std::nullopt);
}

}  // namespace

// The idle watcher with the desktop's blank and lock (a fake desktop, virtual time): the
// inhibitor held exactly while a show runs, the show time handing the screen back, the
// desktop's blank or lock ending the show, no show while locked, and the lock a dead
// copy could not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/IdleWatcher.h"
#include "app/VirtualClock.h"
#include "platform/fake/FakeDesktopSession.h"
#include "platform/fake/FakeSaverLauncher.h"

namespace {

using Calls = std::vector<std::string>;
using State = IdleWatcher::State;

class IdleWatcherDesktopTest : public ::testing::Test {
protected:
    // A watcher whose shows start after 290 s and last `showSeconds`.
    void Make(int32_t showSeconds, LockChoice lock = LockChoice::AsDesktop, DesktopKind kind = DesktopKind::Gnome) {
        desktop = std::make_unique<FakeDesktopSession>(kind);
        desktop->settings = {300, true, 0};
        watcher = std::make_unique<IdleWatcher>(launcher, 290);
        watcher->UseDesktop(*desktop, clock, showSeconds, lock);
    }
    void Advance(uint64_t ms) { clock.Advance(ms); }

    VirtualClock clock;
    FakeSaverLauncher launcher;
    std::unique_ptr<FakeDesktopSession> desktop;
    std::unique_ptr<IdleWatcher> watcher;
};

TEST_F(IdleWatcherDesktopTest, TheInhibitorIsTakenBeforeTheShowAndReleasedWhenItsLastCopyIsGone) {
    Make(0);
    launcher.monitors = 2;
    watcher->OnIdle();
    EXPECT_EQ(desktop->calls, (Calls{"inhibit"}));
    EXPECT_TRUE(desktop->inhibited);
    EXPECT_EQ(watcher->ShowEnd(), std::nullopt) << "a show of no time of its own runs until the person returns";
    watcher->OnSaverExited(1, 0);
    EXPECT_TRUE(desktop->inhibited) << "released while a copy still shows";
    watcher->OnSaverExited(2, 0);
    EXPECT_FALSE(desktop->inhibited);
    EXPECT_EQ(desktop->calls, (Calls{"inhibit", "uninhibit"}));
    EXPECT_EQ(watcher->GetState(), State::Watching);
}

TEST_F(IdleWatcherDesktopTest, AfterTheShowTimeTheDesktopBlanksOverTheShowThenItEnds) {
    Make(290);
    watcher->OnIdle();
    ASSERT_EQ(watcher->ShowEnd(), std::optional<uint64_t>(290000));
    Advance(289999);
    watcher->OnShowTimeOver();
    EXPECT_EQ(watcher->GetState(), State::Running) << "ended early";
    Advance(1);
    watcher->OnShowTimeOver();
    EXPECT_EQ(desktop->calls, (Calls{"inhibit", "uninhibit", "blank"}));
    EXPECT_EQ(launcher.calls, (Calls{"start 0/1 290 -> 1", "stop 1"}));
    EXPECT_EQ(watcher->GetState(), State::Ending);
    // The copy's end by the watcher's request locks nothing more.
    watcher->OnSaverExited(1, 0);
    EXPECT_EQ(desktop->calls, (Calls{"inhibit", "uninhibit", "blank"}));
    EXPECT_EQ(watcher->GetState(), State::Watching);
}

TEST_F(IdleWatcherDesktopTest, TheDesktopsBlankOrLockEndsTheShowAndNoShowStartsWhileLocked) {
    Make(0);
    watcher->OnIdle();
    desktop->TakeScreen();
    watcher->OnScreenTaken();
    EXPECT_EQ(launcher.calls, (Calls{"start 0/1 290 -> 1", "stop 1"}));
    watcher->OnSaverExited(1, 0);
    EXPECT_EQ(watcher->GetState(), State::Watching);
    EXPECT_FALSE(desktop->inhibited);
    // Locked: the idle report starts nothing and takes no inhibitor.
    desktop->calls.clear();
    watcher->OnIdle();
    EXPECT_EQ(launcher.calls.size(), 2u);
    EXPECT_TRUE(desktop->calls.empty());
    EXPECT_EQ(watcher->GetState(), State::Watching);
    // Unlocked, the next idle period starts a show.
    desktop->locked = false;
    watcher->OnIdle();
    EXPECT_EQ(watcher->GetState(), State::Running);
    // A report of the screen taken while nothing runs changes nothing.
    watcher->OnSaverExited(2, 0);
    watcher->OnScreenTaken();
    EXPECT_EQ(watcher->GetState(), State::Watching);
}

TEST_F(IdleWatcherDesktopTest, ACopyThatDiesByASignalWhereTheEndWouldHaveLockedLocks) {
    struct Case {
        uint64_t shownMs;
        int status;
        LockChoice lock;
        bool locks;
    };
    const Case cases[] = {
        {10000, 139, LockChoice::AsDesktop, true},    // 290 + 10 >= 300
        {9000, 139, LockChoice::AsDesktop, false},    // 299 s idle in all
        {10000, 0, LockChoice::AsDesktop, false},     // ended by itself: it locked on its own
        {10000, 1, LockChoice::AsDesktop, false},     // could not start
        {0, 137, LockChoice::Always, true},
        {100000, 137, LockChoice::Never, false},
    };
    for (const Case& c : cases) {
        launcher.calls.clear();
        Make(0, c.lock);
        watcher->OnIdle();
        Advance(c.shownMs);
        watcher->OnSaverExited(watcher->Copies().front(), c.status);
        const bool locked = std::find(desktop->calls.begin(), desktop->calls.end(), "lock") != desktop->calls.end();
        EXPECT_EQ(locked, c.locks) << c.shownMs << " ms, status " << c.status;
        EXPECT_FALSE(desktop->inhibited);
    }
}

TEST_F(IdleWatcherDesktopTest, CopiesEndedByTheWatcherNeverLock) {
    Make(0, LockChoice::Always);
    launcher.monitors = 2;
    watcher->OnIdle();
    watcher->OnEndRequested();
    watcher->OnSaverExited(1, 143);
    watcher->OnSaverExited(2, 137);
    EXPECT_EQ(desktop->calls, (Calls{"inhibit", "uninhibit"}));
    EXPECT_TRUE(watcher->Finished());
}

TEST_F(IdleWatcherDesktopTest, WithoutADesktopBlankNothingIsInhibitedButTheShowTimeStillEndsTheShow) {
    Make(60, LockChoice::AsDesktop, DesktopKind::Other);
    watcher->OnIdle();
    Advance(60000);
    watcher->OnShowTimeOver();
    EXPECT_TRUE(desktop->calls.empty());
    EXPECT_EQ(launcher.calls, (Calls{"start 0/1 290 -> 1", "stop 1"}));
}

TEST_F(IdleWatcherDesktopTest, AnInhibitorThatCannotBeTakenDoesNotKeepTheShowOff) {
    Make(0);
    desktop->refuse = true;
    watcher->OnIdle();
    EXPECT_EQ(watcher->GetState(), State::Running);
    watcher->OnSaverExited(1, 0);
    EXPECT_EQ(desktop->calls, (Calls{"inhibit"})) << "nothing to release";
}

}  // namespace

// The saver window's end handed to the desktop (fake window system and desktop, virtual
// time): the show time closes the window and the desktop blanks; the person's end locks
// where the rule says, and the window waits for the lock; signals and the power timer
// never lock.
#include <gtest/gtest.h>

#include <memory>

#include "app/ShowHandOver.h"
#include "app/VirtualClock.h"
#include "platform/fake/FakeDesktopSession.h"
#include "platform/fake/FakeWindowSystem.h"

namespace {

using Calls = std::vector<std::string>;

// The callbacks given to the hand-over read these fields when they are called, so a test may
// change kind, refuse or personEnded up to the moment the desktop is needed.
class ShowHandOverTest : public ::testing::Test {
protected:
    std::unique_ptr<ShowHandOver> Make(int32_t showSeconds, LockChoice lock, int64_t idleAtStart) {
        ShowHandOver::Options options;
        options.showSeconds = showSeconds;
        options.lock = lock;
        options.idleAtStart = idleAtStart;
        // Called when the hand-over first needs the desktop, which is what made counts. The
        // hand-over receives the desktop, while fake keeps a plain pointer for looking at its
        // calls and must not be used after the desktop is gone.
        options.desktop = [this]() -> std::unique_ptr<DesktopSession> {
            ++made;
            auto desktop = std::make_unique<FakeDesktopSession>(kind);
            desktop->settings = settings;
            desktop->refuse = refuse;
            fake = desktop.get();
            // A desktop that takes the request but never reports the lock.
            desktop->confirms = !neverConfirms;
            return desktop;
        };
        options.personEnded = [this] { return personEnded; };
        // Sleeping moves the virtual clock, so waiting for a lock takes no real time and can be
        // measured exactly.
        options.sleep = [this](uint32_t ms) {
            clock.Advance(ms);
            ++sleeps;
        };
        options.report = [this](const std::string& line) { reports.push_back(line); };
        options.warn = [this](const std::string& line) { warnings.push_back(line); };
        return std::make_unique<ShowHandOver>(windows, clock, options);
    }

    VirtualClock clock;
    FakeWindowSystem windows{clock};
    DesktopKind kind = DesktopKind::Gnome;
    DesktopLockSettings settings{300, true, 0};
    bool refuse = false;
    bool neverConfirms = false;
    bool personEnded = true;
    FakeDesktopSession* fake = nullptr;
    int made = 0;
    int sleeps = 0;
    std::vector<std::string> reports, warnings;
};

// The caller sets no deadline, yet the wait returns after 30 s with a WM_CLOSE made for the
// window. The desktop is asked to blank only when the window is destroyed, and it is not asked to
// lock although personEnded is true: an end by show time is not the person's.
TEST_F(ShowHandOverTest, TheShowTimeClosesTheWindowAndTheDesktopBlanksWhenItGoes) {
    auto handOver = Make(30, LockChoice::AsDesktop, 0);
    const HWND window = handOver->CreateSaverWindow("t", 1024, 768);
    std::vector<Message> out;
    handOver->WaitForEvents(WindowSystem::kNoDeadline, out);
    EXPECT_EQ(clock.NowMilliseconds(), 30000u) << "the wait ends at the show time";
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(out[0].hwnd, window);
    EXPECT_EQ(made, 0) << "the desktop is reached only at the end";
    handOver->DestroyWindow(window);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->calls, (Calls{"blank"}));
    EXPECT_EQ(windows.window, nullptr);
}

// A show time of 0 means none, so the wait runs to the caller's own 5000 ms. With
// LockChoice::Never the desktop is not even created.
TEST_F(ShowHandOverTest, WithoutAShowTimeTheWaitIsTheCallersAndNothingCloses) {
    auto handOver = Make(0, LockChoice::Never, 0);
    handOver->CreateSaverWindow("t", 1024, 768);
    std::vector<Message> out;
    handOver->WaitForEvents(5000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(clock.NowMilliseconds(), 5000u);
    handOver->DestroyWindow(windows.window);
    EXPECT_EQ(made, 0);
}

// AsDesktop adds the idle time before the start to the time shown and compares the sum with the
// desktop's 300 s. 290 + 10 = 300 locks, 290 + 9 = 299 does not, and neither does 0 + 100. Always
// locks even at 0 s, but not when personEnded answers false.
TEST_F(ShowHandOverTest, ThePersonsEndLocksWhereTheRuleSaysAndTheWindowWaitsForTheLock) {
    struct Case {
        LockChoice lock;
        int64_t idleAtStart;
        uint64_t shownMs;
        bool person;
        bool locks;
    };
    const Case cases[] = {
        {LockChoice::AsDesktop, 290, 10000, true, true},
        {LockChoice::AsDesktop, 290, 9000, true, false},
        {LockChoice::AsDesktop, 0, 100000, true, false},
        {LockChoice::Always, 0, 0, true, true},
        {LockChoice::Never, 290, 100000, true, false},
        // An end signal or the power timer: never.
        {LockChoice::Always, 290, 100000, false, false},
    };
    for (const Case& c : cases) {
        // The desktop of the previous case went with its hand-over, so the old pointer is cleared
        // before it could be read again.
        fake = nullptr;
        personEnded = c.person;
        auto handOver = Make(0, c.lock, c.idleAtStart);
        const HWND window = handOver->CreateSaverWindow("t", 1024, 768);
        // The clock runs on from case to case, so the time shown has to be measured from this
        // window's start and not from 0.
        clock.Advance(c.shownMs);
        handOver->DestroyWindow(window);
        const bool locked = fake && !fake->calls.empty() && fake->calls.back() == "lock";
        EXPECT_EQ(locked, c.locks) << static_cast<int>(c.lock) << " " << c.idleAtStart << "+" << c.shownMs;
        EXPECT_TRUE(warnings.empty());
    }
}

// The desktop accepts the request but does not report the lock. DestroyWindow then waits exactly
// the limit, gives one warning and returns, so a silent desktop cannot keep the window up for
// ever.
TEST_F(ShowHandOverTest, ALockThatIsNotConfirmedHoldsTheWindowTwoSecondsAndIsSaid) {
    neverConfirms = true;
    auto handOver = Make(0, LockChoice::Always, 0);
    const HWND window = handOver->CreateSaverWindow("t", 1024, 768);
    const uint64_t before = clock.NowMilliseconds();
    handOver->DestroyWindow(window);
    EXPECT_EQ(clock.NowMilliseconds() - before, ShowHandOver::kConfirmLimitMs);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("could not be confirmed"), std::string::npos) << warnings[0];
}

// A refused request leaves nothing to confirm, so there is a warning but not a single sleep.
TEST_F(ShowHandOverTest, ALockRefusedOrADesktopWithoutABlankIsSaidAndNothingWaits) {
    refuse = true;
    auto handOver = Make(0, LockChoice::Always, 0);
    handOver->DestroyWindow(handOver->CreateSaverWindow("t", 1024, 768));
    EXPECT_EQ(sleeps, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("could not lock"), std::string::npos);

    // The show time on a desktop with no blank of its own: nothing to hand back to.
    refuse = false;
    warnings.clear();
    // The factory reads kind when it is called, so only the second hand-over gets this desktop.
    // Its one-second show ends with neither a blank nor a lock requested.
    kind = DesktopKind::Other;
    auto other = Make(1, LockChoice::AsDesktop, 0);
    other->CreateSaverWindow("t", 1024, 768);
    std::vector<Message> out;
    other->WaitForEvents(WindowSystem::kNoDeadline, out);
    other->DestroyWindow(windows.window);
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_TRUE(warnings.empty());
}

}  // namespace

/*
 * Checks a queue of repeating timers against a clock that moves only when a test moves it, so due
 * times are exact. A test sets timers, advances the clock and takes the due ticks with TakeAll;
 * taking a tick moves its timer on to the next due time. The clock starts at 1000, which is why a
 * 50 ms timer is first due at 1050.
 */
#include "app/TimerQueue.h"

#include <gtest/gtest.h>

#include "app/VirtualClock.h"

namespace {

// The address of a local int serves as a distinct handle; the int is not read through it here.
HWND Window(int& token) { return reinterpret_cast<HWND>(&token); }

class TimerQueueTest : public ::testing::Test {
protected:
    // Takes every tick due now; returns the ids in the order they came.
    std::vector<UINT> TakeAll() {
        std::vector<UINT> ids;
        Message tick;
        while (timers.TakeDueTick(tick)) {
            EXPECT_EQ(tick.message, WM_TIMER);
            EXPECT_EQ(tick.hwnd, hwnd);
            ids.push_back(static_cast<UINT>(tick.wParam));
        }
        return ids;
    }

    int token = 0;
    // Members are initialised in the order declared, so token must precede hwnd and clock must
    // precede timers.
    HWND hwnd = Window(token);
    VirtualClock clock{1000};
    TimerQueue timers{clock};
};

TEST_F(TimerQueueTest, TickComesOnePeriodAfterSetAndThenOnItsGrid) {
    timers.Set(hwnd, 7, 50);
    clock.AdvanceTo(1049);
    EXPECT_TRUE(TakeAll().empty());
    clock.AdvanceTo(1050);
    EXPECT_EQ(TakeAll(), std::vector<UINT>{7});
    EXPECT_EQ(timers.Due(hwnd, 7), 1100u);
    clock.AdvanceTo(1120);  // a little late: the grid does not move
    EXPECT_EQ(TakeAll(), std::vector<UINT>{7});
    // The grid is 1050, 1100, 1150, so a tick taken at 1120 is followed by 1150, not 1170.
    EXPECT_EQ(timers.Due(hwnd, 7), 1150u);
}

TEST_F(TimerQueueTest, LateTicksMergeIntoOne) {
    timers.Set(hwnd, 1, 50);
    clock.AdvanceTo(1050 + 175);  // the grid points 1050..1200 have all passed
    EXPECT_EQ(TakeAll(), std::vector<UINT>{1});
    EXPECT_EQ(timers.Due(hwnd, 1), 1250u);
}

TEST_F(TimerQueueTest, SettingARunningTimerRestartsItAndDropsItsPendingTick) {
    timers.Set(hwnd, 20, 10000);
    clock.Advance(6000);
    timers.Set(hwnd, 20, 10000);
    EXPECT_EQ(timers.Due(hwnd, 20), 17000u);
    clock.AdvanceTo(17000);
    timers.Set(hwnd, 20, 50);  // due now, but restarted before it was taken
    // The restart at 17000 moved the due time to 17050, so nothing is due.
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_EQ(timers.Period(hwnd, 20), 50u);
}

TEST_F(TimerQueueTest, PeriodsAreHeldBetweenTheShortestAndTheLongest) {
    timers.Set(hwnd, 10, 0);
    timers.Set(hwnd, 11, 3);
    timers.Set(hwnd, 12, 0xFFFFFFFFu);  // what a negative due time becomes
    EXPECT_EQ(timers.Period(hwnd, 10), TimerQueue::kMinimumPeriod);
    EXPECT_EQ(timers.Period(hwnd, 11), TimerQueue::kMinimumPeriod);
    EXPECT_EQ(timers.Period(hwnd, 12), TimerQueue::kMaximumPeriod);
    clock.Advance(10);
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{10, 11}));
}

TEST_F(TimerQueueTest, TimersDueTogetherComeInAscendingIdOrder) {
    timers.Set(hwnd, 22, 50);
    timers.Set(hwnd, 10, 50);
    timers.Set(hwnd, 1, 50);
    clock.Advance(50);
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{1, 10, 22}));
}

TEST_F(TimerQueueTest, TheEarlierDueTickComesFirstWhateverItsId) {
    timers.Set(hwnd, 22, 49);
    timers.Set(hwnd, 1, 50);
    clock.Advance(60);
    // Due at 1049 and 1050: the id decides only between equal due times.
    EXPECT_EQ(TakeAll(), (std::vector<UINT>{22, 1}));
}

TEST_F(TimerQueueTest, KillStopsATimerAndItsPendingTick) {
    timers.Set(hwnd, 9, 10);
    clock.Advance(30);
    EXPECT_TRUE(timers.Kill(hwnd, 9));
    EXPECT_FALSE(timers.Kill(hwnd, 9));
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_FALSE(timers.NextDue().has_value());
}

TEST_F(TimerQueueTest, TimersBelongToTheirWindow) {
    int otherToken = 0;
    const HWND other = Window(otherToken);
    timers.Set(hwnd, 1, 50);
    timers.Set(other, 1, 70);
    timers.KillAll(hwnd);
    EXPECT_FALSE(timers.IsSet(hwnd, 1));
    EXPECT_TRUE(timers.IsSet(other, 1));
    // Both timers have id 1; only the other window's, due at 1000 + 70, is left.
    EXPECT_EQ(timers.NextDue(), 1070u);
}

}  // namespace

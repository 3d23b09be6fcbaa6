/*
 * Checks the order in which EventLoop hands out posted messages, input, quit, timer ticks and idle
 * passes. A virtual clock sets the time, so the expected times are exact. One recorder is both the
 * window's target and the idle handler and writes into a single journal, which shows the order
 * across both roles. RunUntil gives true when a quit ended the run and false when the time limit
 * did.
 */
#include "app/EventLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/VirtualClock.h"
#include "platform/fake/FakeWindowSystem.h"

namespace {

// A window and idle handler that write what they see into one journal.
class Recorder final : public MessageTarget, public IdleHandler {
public:
    explicit Recorder(const Clock& clock) : clock_(clock) {}
    LRESULT WindowProc(const Message& m) override {
        std::string entry = MessageName(m.message);
        if (m.message == WM_TIMER) entry += " " + std::to_string(m.wParam);
        entry += " @" + std::to_string(clock_.NowMilliseconds());
        journal.push_back(entry);
        // The entry is in the journal before the hook runs, so a hook that moves the clock does
        // not change the time recorded for its own message.
        if (onMessage) onMessage(m);
        return 0;
    }
    BOOL OnIdle(int32_t count) override {
        journal.push_back("idle " + std::to_string(count));
        // TRUE asks for another pass. With idlePasses at 3, counts 0 and 1 give TRUE and count 2
        // gives FALSE, so a full round is idle 0 to idle 2.
        return count < idlePasses - 1 ? TRUE : FALSE;
    }

    std::vector<std::string> journal;
    std::function<void(const Message&)> onMessage;
    int idlePasses = 1;

private:
    const Clock& clock_;
};

class EventLoopTest : public ::testing::Test {
protected:
    EventLoopTest() {
        hwnd = windows.CreateSaverWindow("test", 640, 480);
        loop.Register(hwnd, &recorder);
        loop.SetIdleHandler(&recorder);
    }

    // Members are built in the order they are declared: the clock has to come before the window
    // system, loop and recorder that take it, and the window system before the loop.
    VirtualClock clock;
    FakeWindowSystem windows{clock};
    EventLoop loop{clock, windows};
    Recorder recorder{clock};
    HWND hwnd = nullptr;
};

TEST_F(EventLoopTest, PostedMessagesAndInputComeBeforeTimerTicks) {
    loop.Timers().Set(hwnd, 1, 10);
    windows.ScheduleKey(20, 'A');
    clock.AdvanceTo(20);  // the timer is overdue and the key is there
    loop.PostMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(loop.RunUntil(20));
    EXPECT_EQ(recorder.journal,
              (std::vector<std::string>{"WM_CLOSE @20", "WM_KEYDOWN @20", "WM_TIMER 1 @20", "idle 0"}));
}

TEST_F(EventLoopTest, IdleCountRisesFromZeroAndStartsOverAfterEachMessage) {
    recorder.idlePasses = 3;
    loop.Timers().Set(hwnd, 5, 100);
    EXPECT_FALSE(loop.RunUntil(100));
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"idle 0", "idle 1", "idle 2", "WM_TIMER 5 @100", "idle 0",
                                                          "idle 1", "idle 2"}));
}

TEST_F(EventLoopTest, AllWaitingMessagesAreDispatchedBeforeTheNextIdlePass) {
    loop.PostMessage(hwnd, WM_PAINT, 0, 0);
    loop.PostMessage(hwnd, WM_NULL, 0, 0);
    EXPECT_FALSE(loop.RunUntil(0));
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"WM_PAINT @0", "WM_NULL @0", "idle 0"}));
}

TEST_F(EventLoopTest, TimersFireExactlyWhenDueAndTheLoopWaitsBetween) {
    loop.Timers().Set(hwnd, 22, 49);
    loop.Timers().Set(hwnd, 1, 50);
    EXPECT_FALSE(loop.RunUntil(100));
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"idle 0", "WM_TIMER 22 @49", "idle 0", "WM_TIMER 1 @50",
                                                          "idle 0", "WM_TIMER 22 @98", "idle 0", "WM_TIMER 1 @100",
                                                          "idle 0"}));
    EXPECT_EQ(windows.waits, 4);  // until 49, 50, 98 and 100
    EXPECT_EQ(clock.NowMilliseconds(), 100u);
}

TEST_F(EventLoopTest, ASlowTickHandlerGetsOneTickNotABacklog) {
    loop.Timers().Set(hwnd, 1, 50);
    recorder.onMessage = [&](const Message& m) {
        if (m.message == WM_TIMER) clock.Advance(175);  // three and a half periods
    };
    // The handler that starts at 50 returns at 225, with the due times 100, 150 and 200 gone by.
    // One tick stands for all of them, so the next entries are at 225 and 400. The handler of 400
    // returns at 575, past the limit of 500, and the run ends.
    EXPECT_FALSE(loop.RunUntil(500));
    std::vector<std::string> ticks;
    for (const std::string& e : recorder.journal)
        if (e.rfind("WM_TIMER", 0) == 0) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"WM_TIMER 1 @50", "WM_TIMER 1 @225", "WM_TIMER 1 @400"}));
}

TEST_F(EventLoopTest, MessagesForAWindowThatIsGoneAreDropped) {
    recorder.onMessage = [&](const Message& m) {
        if (m.message == WM_CLOSE) loop.Unregister(hwnd);
    };
    loop.Timers().Set(hwnd, 1, 10);
    loop.PostMessage(hwnd, WM_CLOSE, 0, 0);
    loop.PostMessage(hwnd, WM_CLOSE, 0, 0);
    // The first WM_CLOSE unregisters the window while the second is still queued. Neither that
    // second message nor the timer due at 10 reaches the recorder, and a later post to the window
    // is refused with FALSE.
    EXPECT_FALSE(loop.RunUntil(100));
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"WM_CLOSE @0", "idle 0"}));
    EXPECT_EQ(loop.PostMessage(hwnd, WM_CLOSE, 0, 0), FALSE);
}

TEST_F(EventLoopTest, QuitComesAfterQueuedMessagesAndBeforeTimers) {
    loop.Timers().Set(hwnd, 1, 10);
    clock.AdvanceTo(10);
    loop.PostMessage(hwnd, WM_PAINT, 0, 0);
    loop.PostQuitMessage(3);
    EXPECT_TRUE(loop.RunUntil(1000));
    // The timer is already due when the quit is taken, yet the journal has no tick and no idle
    // pass: the quit ends the run ahead of both, with the clock still at 10.
    EXPECT_EQ(recorder.journal, (std::vector<std::string>{"WM_PAINT @10"}));
    EXPECT_EQ(loop.ExitCode(), 3);
    EXPECT_TRUE(loop.QuitReceived());
}

TEST_F(EventLoopTest, RunEndsWithTheQuitCode) {
    recorder.onMessage = [&](const Message& m) {
        if (m.message == WM_KEYDOWN) loop.PostQuitMessage(0);
    };
    windows.ScheduleKey(5000, VK_ESCAPE);
    // Nothing else is due, so the clock goes from 0 to the key at 5000, whose handler posts the
    // quit.
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(clock.NowMilliseconds(), 5000u);
}

}  // namespace

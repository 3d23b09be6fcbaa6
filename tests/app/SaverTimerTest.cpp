// The timers, the scene clock and the frame pump, on the virtual clock.
#include <gtest/gtest.h>

#include <cfloat>

#include "tests/app/SaverWindowFixture.h"

namespace {

class SaverTimerTest : public SaverWindowFixture {};

// Due times are absolute on the scene clock, while the timer takes a period: after the step at
// 5000 a next due time of 8000 gives 3000. Animation ticks come every 50 ms, so 30000 ms make a
// tick count of 600.
TEST_F(SaverTimerTest, SceneTimerIsReArmedFromTheNextDueTime) {
    engine.loadNextStepDue = 5000;
    // next holds the due time just reached on entry and the following one on return; 0 ends the
    // show.
    engine.sequencer = [](double&, int32_t& next) { next = next == 5000 ? 8000 : 0; };
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(loop.Timers().Period(hwnd(), SCENE_TIMER), 5000u);
    loop.RunUntil(4999);
    EXPECT_TRUE(engine.advancedAt.empty());
    loop.RunUntil(5000);
    // The animation tick due at the same moment came first: 100 ticks, 5.0 s.
    ASSERT_EQ(engine.advancedAt, std::vector<double>{5.0});
    EXPECT_EQ(loop.Timers().Period(hwnd(), SCENE_TIMER), 3000u);
    EXPECT_EQ(loop.Timers().Due(hwnd(), SCENE_TIMER), 8000u);
    loop.RunUntil(8000);
    EXPECT_EQ(engine.advancedAt, (std::vector<double>{5.0, 8.0}));
    // The show's end leaves the scene timer off for good.
    EXPECT_FALSE(TimerSet(SCENE_TIMER));
    loop.RunUntil(30000);
    EXPECT_EQ(engine.advancedAt.size(), 2u);
    EXPECT_FLOAT_EQ(window().tickCount, 600.0f);
}

// The step runs at scene time 1000 and names 999 as the next, which leaves no positive period to
// set.
TEST_F(SaverTimerTest, NextDueAtOrBeforeTheSceneTimeLeavesTheTimerOff) {
    engine.loadNextStepDue = 1000;
    engine.sequencer = [](double&, int32_t& next) { next = 999; };
    ASSERT_EQ(StartSaverMode(), TRUE);
    loop.RunUntil(1000);
    EXPECT_EQ(engine.advancedAt, std::vector<double>{1.0});
    EXPECT_FALSE(TimerSet(SCENE_TIMER));
}

// A due time of 0 straight after the load still sets the timer, unlike a 0 returned by a later
// step. It fires at 10 ms, before the first animation tick at 50, so the scene time is still 0.0.
TEST_F(SaverTimerTest, ZeroAfterTheLoadFiresOnceAtTheShortestPeriod) {
    engine.loadNextStepDue = 0;
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_TRUE(TimerSet(SCENE_TIMER));
    loop.RunUntil(9);
    EXPECT_TRUE(engine.advancedAt.empty());
    loop.RunUntil(10);
    EXPECT_EQ(engine.advancedAt, std::vector<double>{0.0});
    EXPECT_FALSE(TimerSet(SCENE_TIMER));
    loop.RunUntil(10000);
    EXPECT_EQ(engine.advancedAt.size(), 1u);
}

// Handled like 0: the step comes at the shortest period, not after a wait worked out from the
// negative number.
TEST_F(SaverTimerTest, NegativeDueTimeAfterTheLoadIsDueAtOnce) {
    engine.loadNextStepDue = -2000;
    ASSERT_EQ(StartSaverMode(), TRUE);
    loop.RunUntil(10);
    EXPECT_EQ(engine.advancedAt, std::vector<double>{0.0});
}

// The scene time is passed by reference, and a changed value is carried back into the tick count.
// From 0 at 5000 ms, the next step is due 2000 ms later; 40 ticks of 50 ms have passed by then, so
// it sees 2.0.
TEST_F(SaverTimerTest, ASwitchThatResetsTheSceneTimeRestartsTheTickCount) {
    engine.loadNextStepDue = 5000;
    int calls = 0;
    engine.sequencer = [&](double& sceneTime, int32_t& next) {
        if (++calls == 1) {
            sceneTime = 0.0;  // another scene script: its clock starts at 0
            next = 2000;
        } else {
            next = 0;
        }
    };
    ASSERT_EQ(StartSaverMode(), TRUE);
    loop.RunUntil(5000);
    EXPECT_FLOAT_EQ(window().tickCount, 0.0f);
    EXPECT_EQ(loop.Timers().Period(hwnd(), SCENE_TIMER), 2000u);
    loop.RunUntil(7000);
    EXPECT_EQ(engine.advancedAt, (std::vector<double>{5.0, 2.0}));
}

TEST_F(SaverTimerTest, ASceneTimeThatStaysAtTheClockDoesNotResetTheTickCount) {
    engine.loadNextStepDue = 0;
    engine.sequencer = [](double& sceneTime, int32_t&) { sceneTime = 0.0; };
    ASSERT_EQ(StartSaverMode(), TRUE);
    window().tickCount = 0.0f;
    loop.RunUntil(10);
    EXPECT_FLOAT_EQ(window().tickCount, 0.0f);
}

// Adding 1 to the largest float gives the same float, so without starting over the count would
// stand still. The engine gets its tick in both calls.
TEST_F(SaverTimerTest, TickCountStartsOverAtTheLargestFloat) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    window().tickCount = FLT_MAX;
    Send(WM_TIMER, ANIMATION_TIMER);
    EXPECT_EQ(window().tickCount, 0.0f);
    Send(WM_TIMER, ANIMATION_TIMER);
    EXPECT_EQ(window().tickCount, 1.0f);
    EXPECT_EQ(engine.animationTicks, 2);
}

// The first tick starts at 50 and moves the clock on by 230, to 280. The periods missed at 100,
// 150, 200 and 250 become one tick, and the one at 300 makes three.
TEST_F(SaverTimerTest, ASlowAnimationTickDoesNotQueueUpTicks) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    bool slow = true;
    engine.onAnimationTick = [&] {
        if (slow) clock.Advance(230);  // more than four periods
        slow = false;
    };
    loop.RunUntil(300);
    // Ticks at 50 (ending at 280), then one merged tick; the next is on the grid at 300.
    EXPECT_EQ(engine.animationTicks, 3);
    EXPECT_FLOAT_EQ(window().tickCount, 3.0f);
}

TEST_F(SaverTimerTest, OneFrameAtOnceThenOnePerFrameTick) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    loop.RunUntil(0);
    EXPECT_EQ(engine.framesDrawn, 1);
    loop.RunUntil(48);
    EXPECT_EQ(engine.framesDrawn, 1);
    loop.RunUntil(49);
    EXPECT_EQ(engine.framesDrawn, 2);
    // The frame tick comes every 49 ms: 980 / 49 is 20 ticks, plus the frame drawn at once.
    loop.RunUntil(980);
    EXPECT_EQ(engine.framesDrawn, 21);
    // The music is polled once per drawn frame.
    ASSERT_NE(music.lastPlayer, nullptr);
    EXPECT_EQ(audio.script.polls, 21);
    EXPECT_EQ(window().renderRequested, 0);
}

// A key counts as input too and moves the hiding from 12000 to 15000, though it does not touch the
// pointer.
TEST_F(SaverTimerTest, ThePointerHidesTenSecondsAfterTheLastInput) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    windows.ScheduleMouse(1000, WM_MOUSEMOVE, 10, 10);
    windows.ScheduleMouse(2000, WM_MOUSEMOVE, 20, 10);  // shows the pointer
    windows.ScheduleKey(5000, 'K');                     // restarts the ten seconds
    loop.RunUntil(2000);
    EXPECT_EQ(window().pointerVisible, 1);
    loop.RunUntil(14999);
    EXPECT_EQ(window().pointerVisible, 1);
    EXPECT_TRUE(windows.pointerShown);
    loop.RunUntil(15000);
    EXPECT_EQ(window().pointerVisible, 0);
    EXPECT_FALSE(windows.pointerShown);
    EXPECT_FALSE(TimerSet(POINTER_TIMER));
    // Runs on by more than one frame period, so that the last recorded frame was drawn after the
    // pointer was hidden.
    loop.RunUntil(15100);
    ASSERT_FALSE(engine.frames.empty());
    EXPECT_EQ(engine.frames.back().pointerVisible, 0);
    EXPECT_TRUE(WindowExists());
}

// The second position lies on the button, and the press there is not followed by a release, so
// both flags are still set in the last frame before 400.
TEST_F(SaverTimerTest, FramesCarryTheButtonFlags) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    windows.ScheduleMouse(100, WM_MOUSEMOVE, 10, 10);
    windows.ScheduleMouse(200, WM_MOUSEMOVE, 870, 635);
    windows.ScheduleMouse(300, WM_LBUTTONDOWN, 870, 635);
    loop.RunUntil(400);
    ASSERT_FALSE(engine.frames.empty());
    EXPECT_EQ(engine.frames.back().pointerVisible, 1);
    EXPECT_EQ(engine.frames.back().buttonHover, 1);
    EXPECT_EQ(engine.frames.back().buttonPressed, 1);
}

TEST_F(SaverTimerTest, TicksWithoutAnEngineOrWithIdZeroDoNothing) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    Send(WM_TIMER, 0);
    EXPECT_EQ(window().tickCount, 0.0f);
    engine.exists = false;
    Send(WM_TIMER, ANIMATION_TIMER);
    Send(WM_TIMER, SCENE_TIMER);
    // The start itself asks for a first frame, so the flag is cleared by hand to see that a frame
    // tick without an engine does not set it.
    window().renderRequested = 0;
    Send(WM_TIMER, FRAME_TIMER);
    EXPECT_EQ(window().tickCount, 0.0f);
    EXPECT_EQ(engine.animationTicks, 0);
    EXPECT_EQ(window().renderRequested, 0);
    window().RenderRequestedFrame();
    EXPECT_EQ(engine.framesDrawn, 0);
}

}  // namespace

// The standby delay from the power readings, and the power check of the saver window.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "app/PowerPolicy.h"
#include "platform/fake/FakePowerReadings.h"
#include "tests/app/SaverWindowFixture.h"

namespace {

// One set of readings with the action and the delay in milliseconds expected from it. readings is
// a plain function pointer, so the lambdas in the table cannot capture anything.
struct DelayCase {
    const char* name;
    void (*readings)(FakePowerReadings&);
    int32_t action;
    int32_t delay;
};

class StandbyDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StandbyDelayTest, TheDelayFollowsTheRule) {
    FakePowerReadings readings;
    GetParam().readings(readings);
    std::vector<std::string> reports;
    PowerPolicy policy(&readings, [&](const std::string& l) { reports.push_back(l); });
    // Starts at a value no case expects, so a policy that left the action unwritten would be
    // noticed even where 0 is expected.
    int32_t action = -1;
    EXPECT_EQ(policy.GetStandbyDelay(action), GetParam().delay);
    EXPECT_EQ(action, GetParam().action);
    // Only a delay without a sleep or hibernate action is explained.
    const bool arms = action == 2 || action == 3;
    EXPECT_EQ(reports.size(), arms ? 0u : 1u);
}

// Describes a machine on mains power, with both times in seconds: an idle time of 1200 comes out
// as a delay of 1200000.
void Ac(FakePowerReadings& r, int32_t action, uint32_t idle, int32_t screenSaver, int32_t running) {
    r.acLineStatus = AC_LINE_ONLINE;
    // The first pair is the action and idle time on mains, the second the pair on battery. The
    // battery pair stays 0, so mixing them up would show.
    r.policy = IdlePowerPolicy{action, idle, 0, 0};
    r.screenSaveTimeout = screenSaver;
    r.screenSaverRunning = running;
}

// With the screen saver running, its timeout has already passed: 1200 s less 600 s leaves 600000
// ms. When nothing is left, as with 300 s less 600 s, the delay is 0, or the whole idle time if
// something holds the system awake. The result is held to the signed 32-bit range: 4000000 s would
// be 4000000000 ms, above 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandbyDelayTest,
    ::testing::Values(
        DelayCase{"RunningLeavesTheRestAfterTheScreenSaver", [](FakePowerReadings& r) { Ac(r, 2, 1200, 600, 1); }, 2,
                  600000},
        DelayCase{"NotRunningTakesTheWholeIdleTime", [](FakePowerReadings& r) { Ac(r, 2, 1200, 600, 0); }, 2, 1200000},
        DelayCase{"AlreadyDueAndNothingHoldsIsZero", [](FakePowerReadings& r) { Ac(r, 2, 300, 600, 1); }, 2, 0},
        DelayCase{"AlreadyDueButHeldAwakeWaitsTheIdleTime",
                  [](FakePowerReadings& r) {
                      Ac(r, 2, 300, 600, 1);
                      r.executionState = ES_SYSTEM_REQUIRED;
                  },
                  2, 300000},
        DelayCase{"ExactlyDueCountsAsDue", [](FakePowerReadings& r) { Ac(r, 3, 600, 600, 1); }, 3, 0},
        DelayCase{"HibernateOnMains", [](FakePowerReadings& r) { Ac(r, 3, 1200, 600, 1); }, 3, 600000},
        DelayCase{"BatteryTakesTheBatteryValues",
                  [](FakePowerReadings& r) {
                      r.acLineStatus = AC_LINE_OFFLINE;
                      // The pairs differ in both action and time, so the expected 3 and 900000 can
                      // only come from the battery pair.
                      r.policy = IdlePowerPolicy{2, 1200, 3, 900};
                  },
                  3, 900000},
        DelayCase{"UndeterminedSourceArmsNothing",
                  [](FakePowerReadings& r) {
                      Ac(r, 2, 1200, 600, 0);
                      r.acLineStatus = AC_LINE_UNKNOWN;
                  },
                  0, 0},
        DelayCase{"UnreadableSourceArmsNothing",
                  [](FakePowerReadings& r) {
                      // The settings alone would give 1200000, so the expected 0 comes from the
                      // unreadable source.
                      Ac(r, 2, 1200, 600, 0);
                      r.powerStatusReadable = false;
                  },
                  0, 0},
        DelayCase{"UnreadableSettingsArmNothing",
                  [](FakePowerReadings& r) {
                      Ac(r, 2, 1200, 600, 0);
                      r.policyReadable = false;
                  },
                  0, 0},
        DelayCase{"UnreadableScreenSaverTimeoutCountsAsZero",
                  [](FakePowerReadings& r) {
                      // The saver counts as running, but with its timeout taken as 0 nothing is
                      // subtracted: 1200 s less 0 s stays 1200000 ms.
                      Ac(r, 2, 1200, 600, 1);
                      r.screenSaveTimeoutReadable = false;
                  },
                  2, 1200000},
        DelayCase{"OtherActionsArmNothing", [](FakePowerReadings& r) { Ac(r, 4, 1200, 600, 0); }, 4, 0},
        DelayCase{"NoActionArmsNothing", [](FakePowerReadings& r) { Ac(r, 0, 1200, 600, 0); }, 0, 0},
        DelayCase{"AnIdleTimeBeyondThe32BitRangeIsHeldToIt",
                  [](FakePowerReadings& r) { Ac(r, 2, 4000000, 0, 0); }, 2, std::numeric_limits<int32_t>::max()},
        DelayCase{"AHugeUnsignedTimeoutDoesNotTurnNegative",
                  [](FakePowerReadings& r) { Ac(r, 2, 0xFFFFFFF0u, 600, 1); }, 2,
                  std::numeric_limits<int32_t>::max()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerPolicyTest, TheReadingsComeInTheRulesOrder) {
    CallLog log;
    FakePowerReadings readings(&log);
    // A transition already due is chosen because the execution state matters to the delay only
    // then, and its reading should appear last.
    Ac(readings, 2, 300, 600, 1);
    PowerPolicy policy(&readings);
    int32_t action = 0;
    policy.GetStandbyDelay(action);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"GetScreenSaveTimeout", "GetSystemPowerStatus",
                                                     "GetCurrentPowerPolicies", "GetScreenSaverRunning",
                                                     "GetExecutionState"}));
}

// A policy without readings still answers each question, and it overwrites the caller's action,
// here from 7 to 0.
TEST(PowerPolicyTest, NoReadingsNoTimer) {
    PowerPolicy policy(nullptr);
    int32_t action = 7;
    EXPECT_EQ(policy.GetStandbyDelay(action), 0);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(policy.IsSystemRequired(), FALSE);
    EXPECT_EQ(policy.GetAcLineStatus(), PowerPolicy::kAcStatusFailed);
}

// A request for the display alone does not count, while the system flag counts together with
// others. Two calls make two readings, so a state that changes during the saver is seen, and the
// last one read stays in executionState.
TEST(PowerPolicyTest, IsSystemRequiredReadsTheStateEachTime) {
    FakePowerReadings readings;
    PowerPolicy policy(&readings);
    readings.executionState = ES_DISPLAY_REQUIRED;
    EXPECT_EQ(policy.IsSystemRequired(), FALSE);
    readings.executionState = ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;
    EXPECT_EQ(policy.IsSystemRequired(), TRUE);
    EXPECT_EQ(policy.executionState, ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    EXPECT_EQ(readings.executionStateReads, 2);
}

class PowerCheckTest : public SaverWindowFixture {
protected:
    // The log is shared with other fakes, so the entries that stop and start the music are picked
    // out, in their order.
    std::vector<std::string> AudioCalls() {
        std::vector<std::string> calls;
        for (const auto& e : log.entries)
            if (e == "Stop" || e == "Run") calls.push_back(e);
        return calls;
    }
};

// 300 s less 600 s means the transition is already due, so the timer gets the shortest period the
// queue allows. The check only marks the request and closes the window; the power system is called
// later, from ExitInstance.
TEST_F(PowerCheckTest, ADueTransitionEndsTheSaverAtTheFirstCheckAndStandsByAtExit) {
    Ac(powerReadings, 2, 300, 600, 1);
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_EQ(loop.Timers().Period(hwnd(), STANDBY_TIMER), TimerQueue::kMinimumPeriod) << "a delay of 0: the shortest period";
    SaverWindow& w = window();
    loop.RunUntil(0);  // the first frame, after which the music is opened
    ASSERT_EQ(w.standbyRequested, 0);
    // Cleared after the first frame, so that the first audio entry found below belongs to the
    // check.
    log.entries.clear();
    EXPECT_TRUE(loop.RunUntil(100));
    EXPECT_EQ(w.standbyRequested, 1);
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
    EXPECT_EQ(app.powerAction, 2);
    EXPECT_EQ(AudioCalls().front(), "Stop") << "the music stops before the check";
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(powerSystem.calls, (std::vector<std::string>{"privilege standby", "transition standby force=0"}));
}

// The action chooses which of the two timers is set, and just one of them runs. The end of the
// loop and the call at exit work as for standby.
TEST_F(PowerCheckTest, HibernateUsesTheOtherTimerAndHibernatesAtExit) {
    Ac(powerReadings, 3, 300, 600, 1);
    ASSERT_EQ(StartSaverMode(), TRUE);
    EXPECT_TRUE(TimerSet(HIBERNATE_TIMER));
    EXPECT_FALSE(TimerSet(STANDBY_TIMER));
    EXPECT_TRUE(loop.RunUntil(100));
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(powerSystem.calls, (std::vector<std::string>{"privilege hibernate", "transition hibernate force=0"}));
}

// The check stops the music first and starts it again when the system is still needed. The timer
// stays set and repeats at the same delay, so with checks at 600000 and 1200000 the saver is still
// there at 1199999.
TEST_F(PowerCheckTest, SomethingHoldingTheSystemAwakePausesTheMusicAndTheSaverGoesOn) {
    Ac(powerReadings, 2, 1200, 600, 1);  // a check every 600 s
    ASSERT_EQ(StartSaverMode(), TRUE);
    powerReadings.executionState = ES_SYSTEM_REQUIRED;
    loop.RunUntil(0);  // the first frame, after which the music is opened
    log.entries.clear();
    EXPECT_FALSE(loop.RunUntil(600000));
    EXPECT_EQ(AudioCalls(), (std::vector<std::string>{"Stop", "Run"}));
    EXPECT_TRUE(audio.script.running);
    EXPECT_TRUE(WindowExists());
    EXPECT_TRUE(TimerSet(STANDBY_TIMER));
    // The next check comes one delay later; with nothing holding, the saver ends.
    powerReadings.executionState = 0;
    EXPECT_FALSE(loop.RunUntil(1199999));
    EXPECT_TRUE(WindowExists());
    EXPECT_TRUE(loop.RunUntil(1200000));
    EXPECT_EQ(window().standbyRequested, 1);
    EXPECT_EQ(app.powerAction, 2);
}

TEST_F(PowerCheckTest, WithMusicOffTheCheckLeavesTheMusicAlone) {
    settings.values["background music"] = 0;
    Ac(powerReadings, 2, 1200, 600, 1);
    ASSERT_EQ(StartSaverMode(), TRUE);
    powerReadings.executionState = ES_SYSTEM_REQUIRED;
    EXPECT_FALSE(loop.RunUntil(600000));
    EXPECT_TRUE(AudioCalls().empty());
    // One reading shows that the check did take place, so the missing audio calls are not due to a
    // timer that never fired.
    EXPECT_EQ(powerReadings.executionStateReads, 1);
}

// The key comes at 1000 ms, long before the check at 600000. Run goes through start, message loop
// and exit, so the empty call list covers the exit step too.
TEST_F(PowerCheckTest, EscapeBeforeTheTimerMeansNoTransition) {
    Ac(powerReadings, 2, 1200, 600, 1);
    windows.ScheduleKey(1000, VK_ESCAPE);
    EXPECT_EQ(app.Run({"s"}), 0);
    EXPECT_EQ(app.powerAction, 0);
    EXPECT_TRUE(powerSystem.calls.empty());
}

}  // namespace

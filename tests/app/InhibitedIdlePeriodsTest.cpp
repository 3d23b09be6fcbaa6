// Idle periods with inhibitors: nothing reported while one is present, and a full
// interval of no activity after the last one ends before the next report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InhibitedIdlePeriods.h"

namespace {

// The three arguments of one Sample call and the answer expected from it. idleMs grows in step
// with nowMs, so a drop between two steps stands for activity: 200 at 12000 means the last input
// came at 11800.
struct Step {
    uint64_t nowMs;
    uint64_t idleMs;
    bool inhibited;
    bool reported;
};

struct Case {
    std::string name;
    uint64_t intervalMs;
    std::vector<Step> steps;
};

// The period after an inhibitor counts from the first sample without one, not from the last sample
// with one. With an interval of 2000, an inhibitor seen at 10000 and gone at 11000, the sample at
// 12900 is 1900 in and stays silent, and the one at 13000 reports. The sample at 14000 stays
// silent again, because one stretch of idleness brings one report.
TEST(InhibitedIdlePeriodsTest, ReportsFollowTheInhibitorsAndTheIdleTime) {
    const std::vector<Case> cases = {
        {"without an inhibitor the idle time alone counts", 2000,
         {{10000, 500, false, false}, {11500, 2000, false, true}, {12500, 3000, false, false}}},
        {"an inhibitor holds the report off however long the session is idle", 2000,
         {{10000, 500, true, false}, {11500, 2000, true, false}, {60000, 50500, true, false}}},
        {"its end starts the period: a full interval later the report comes", 2000,
         {{10000, 5000, true, false},
          {11000, 6000, false, false},
          {12900, 7900, false, false},
          {13000, 8000, false, true},
          {14000, 9000, false, false}}},
        {"activity after the end starts the period later still", 2000,
         {{10000, 5000, true, false},
          {11000, 6000, false, false},
          {12000, 200, false, false},
          {13000, 1200, false, false},
          {13800, 2000, false, true}}},
        {"an inhibitor taken after a report brings another report a full interval after its end", 2000,
         {{10000, 2000, false, true},
          {11000, 3000, true, false},
          {12000, 4000, false, false},
          {13900, 5900, false, false},
          {14000, 6000, false, true}}},
        {"an inhibitor seen just before the interval moves the report past its end", 2000,
         {{10000, 1900, false, false},
          {10050, 1950, true, false},
          {10100, 2000, false, false},
          {12000, 3900, false, false},
          {12100, 4000, false, true}}},
        {"a second inhibit after the first ended starts the period again", 1000,
         {{5000, 3000, true, false},
          {5500, 3500, false, false},
          {6000, 4000, true, false},
          {6400, 4400, false, false},
          {7300, 5300, false, false},
          {7400, 5400, false, true}}},
    };
    for (const Case& c : cases) {
        // Sample depends on the calls before it, so the steps of a case share one object and each
        // case gets a fresh one.
        InhibitedIdlePeriods periods(c.intervalMs);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(periods.Sample(s.nowMs, s.idleMs, s.inhibited), s.reported) << c.name << ", step " << i;
        }
    }
}

// An interval longer than the cap gives the cap, and a shorter one gives the interval itself.
// While inhibited a separate cap applies, since the end is noticed only by sampling.
TEST(InhibitedIdlePeriodsTest, WhileInhibitedItSamplesOftenEnoughToSeeTheEnd) {
    InhibitedIdlePeriods longInterval(600000);
    longInterval.Sample(1000, 0, false);
    EXPECT_EQ(longInterval.NextWait(), IdlePeriods::kLongestWait);
    longInterval.Sample(2000, 1000, true);
    EXPECT_EQ(longInterval.NextWait(), InhibitedIdlePeriods::kLongestWaitWhileInhibited);
    // After the end, the wait is until the interval measured from the end.
    longInterval.Sample(5000, 4000, false);
    EXPECT_EQ(longInterval.NextWait(), IdlePeriods::kLongestWait);
    InhibitedIdlePeriods shortInterval(1000);
    shortInterval.Sample(1000, 5000, true);
    EXPECT_EQ(shortInterval.NextWait(), 1000u);
    // The session has been idle for 5700, far beyond the interval of 1000, yet the wait is a whole
    // interval because it counts from this sample at 1700.
    shortInterval.Sample(1700, 5700, false);
    EXPECT_EQ(shortInterval.NextWait(), 1000u);
}

}  // namespace

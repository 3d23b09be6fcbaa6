// Idle-watch semantics from samples of the idle time: once per idle period, a new period
// only after activity, waits that neither miss the interval nor spin.
#include <gtest/gtest.h>

#include "app/IdlePeriods.h"

namespace {

TEST(IdlePeriodsTest, ReportsOncePerIdlePeriod) {
    IdlePeriods periods(2000);
    EXPECT_FALSE(periods.Sample(10000, 500));
    EXPECT_EQ(periods.NextWait(), 1500u);
    EXPECT_TRUE(periods.Sample(11500, 2000));
    // Still idle: the same period, nothing more.
    EXPECT_FALSE(periods.Sample(12500, 3000));
    EXPECT_FALSE(periods.Sample(60000, 50500));
    EXPECT_EQ(periods.NextWait(), 1000u);
}

TEST(IdlePeriodsTest, ActivityStartsANewPeriodThatReportsAgain) {
    IdlePeriods periods(2000);
    EXPECT_TRUE(periods.Sample(12000, 2500));
    // Activity at 13000, seen at 13200.
    EXPECT_FALSE(periods.Sample(13200, 200));
    EXPECT_EQ(periods.NextWait(), 1800u);
    EXPECT_TRUE(periods.Sample(15000, 2000));
}

TEST(IdlePeriodsTest, ActivityBetweenSamplesIsSeenEvenWhenTheIdleTimeIsPastTheIntervalAgain) {
    IdlePeriods periods(1000);
    EXPECT_TRUE(periods.Sample(5000, 1200));
    // The period began at 3800; activity at 6000 and idle since: sampled late at 8000.
    EXPECT_TRUE(periods.Sample(8000, 2000));
}

TEST(IdlePeriodsTest, SmallDifferencesInTheSampledStartAreTheSamePeriod) {
    IdlePeriods periods(10000);
    EXPECT_TRUE(periods.Sample(20000, 10000));
    EXPECT_FALSE(periods.Sample(25000, 15030));
    EXPECT_FALSE(periods.Sample(30000, 19970));
}

TEST(IdlePeriodsTest, WaitsStayWithinTheirBounds) {
    IdlePeriods longInterval(3600000);
    longInterval.Sample(1000, 0);
    EXPECT_EQ(longInterval.NextWait(), IdlePeriods::kLongestWait);
    longInterval.Sample(3600000, 3599990);
    EXPECT_EQ(longInterval.NextWait(), IdlePeriods::kShortestWait);
    IdlePeriods shortInterval(50);
    EXPECT_TRUE(shortInterval.Sample(1000, 60));
    EXPECT_EQ(shortInterval.NextWait(), IdlePeriods::kShortestWait);
    // No interval at all counts as one millisecond.
    IdlePeriods zero(0);
    EXPECT_FALSE(zero.Sample(0, 0));
    EXPECT_TRUE(zero.Sample(5, 5));
    EXPECT_FALSE(zero.Sample(9, 9));
}

}  // namespace

#include <gtest/gtest.h>

#include "app/FrameStats.h"

namespace {

TEST(FrameStatsTest, IntervalsRateLateFramesAndProcessorTime) {
    FrameStats stats(49.0);
    // 20 frames 49 ms apart, then one 100 ms late gap (more than 1.5 periods), then 49 ms.
    int64_t t = 1000000;
    for (int i = 0; i < 20; ++i, t += 49000) stats.Presented(t);
    t += 100000 - 49000;
    stats.Presented(t);
    stats.Presented(t + 49000);
    EXPECT_EQ(stats.Frames(), 22u);
    // 21 intervals: 20 of 49 ms and one of 100 ms, over 1.080 s.
    EXPECT_EQ(stats.Line(220.0),
              "stats: frames=22 fps=19.4 median_ms=49.0 p95_ms=49.0 max_ms=100.0 late=1 cpu_ms_per_frame=10.0");
}

TEST(FrameStatsTest, ExactlyOneAndAHalfPeriodsIsNotLate) {
    FrameStats stats(50.0);
    stats.Presented(0);
    stats.Presented(75000);
    stats.Presented(75000 + 75001);
    EXPECT_NE(stats.Line(0).find("late=1 "), std::string::npos) << stats.Line(0);
}

TEST(FrameStatsTest, NoFramesIsAWellFormedLine) {
    FrameStats stats(49.0);
    EXPECT_EQ(stats.Line(5.0), "stats: frames=0 fps=0.0 median_ms=0.0 p95_ms=0.0 max_ms=0.0 late=0 cpu_ms_per_frame=0.0");
}

}  // namespace

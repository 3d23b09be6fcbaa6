/*
 * Reads the system's monotonic and calendar clocks; the monotonic one does not jump when the date
 * is set.
 */
#include "platform/posix/SystemClock.h"

#include <ctime>

uint64_t SystemClock::NowMilliseconds() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Part milliseconds are cut, not rounded: 2 s and 345678901 ns give 2345.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t SystemClock::CalendarSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

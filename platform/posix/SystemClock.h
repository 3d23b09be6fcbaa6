// The real clock: a monotonic millisecond count and the calendar time.
#pragma once

#include "platform/Clock.h"

class SystemClock final : public Clock {
public:
    uint64_t NowMilliseconds() const override;
    int64_t CalendarSeconds() const override;
};

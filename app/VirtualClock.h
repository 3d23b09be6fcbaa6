// A clock that moves only when told to: tests and the storyboard advance it by hand,
// so timers fire exactly when due and nothing waits for the wall clock.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t startMilliseconds = 0, int64_t calendarSeconds = 0)
        : now_(startMilliseconds), calendar_(calendarSeconds) {}

    uint64_t NowMilliseconds() const override { return now_; }
    // The calendar time at the start plus the whole seconds that have passed since.
    int64_t CalendarSeconds() const override;

    // Moves the clock forward by `milliseconds`.
    void Advance(uint64_t milliseconds) { now_ += milliseconds; }
    // Moves the clock to `milliseconds`; a time in the past leaves it where it is.
    void AdvanceTo(uint64_t milliseconds) {
        if (milliseconds > now_) now_ = milliseconds;
    }

private:
    uint64_t now_;
    uint64_t start_ = now_;
    int64_t calendar_;
};

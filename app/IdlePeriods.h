// Idle-watch semantics for a source that only tells the session's idle time: given
// samples of the idle time, it says when the idle time has reached the interval, once
// per idle period, and when to sample next. An idle period is known by its start (the
// sample's time less its idle time): activity starts a new one.
//
// Times in milliseconds on one monotonic clock of the caller's. Main thread only.
#pragma once

#include <cstdint>

class IdlePeriods {
public:
    // The shortest wait between samples, the longest before the interval is reached, and
    // the longest after it was reported (looking for the activity that starts the next
    // period), in milliseconds.
    static constexpr uint64_t kShortestWait = 100;
    static constexpr uint64_t kLongestWait = 60000;
    static constexpr uint64_t kLongestWaitAfterReport = 5000;

    explicit IdlePeriods(uint64_t intervalMs);

    // The session had been idle `idleMs` at `nowMs`. True when this idle period has just
    // reached the interval (it is then reported once).
    bool Sample(uint64_t nowMs, uint64_t idleMs);
    // How long to wait after the last sample before the next one.
    uint64_t NextWait() const { return nextWait_; }

private:
    uint64_t interval_;
    uint64_t tolerance_;
    bool havePeriod_ = false;
    uint64_t periodStart_ = 0;
    bool fired_ = false;
    uint64_t nextWait_ = 0;
};

#include "app/IdlePeriods.h"

#include <algorithm>

IdlePeriods::IdlePeriods(uint64_t intervalMs)
    : interval_(std::max<uint64_t>(intervalMs, 1)),
      // Two samples of one period may place its start a little apart (the server's and our
      // clock, the time a reply takes); activity moves it by at least one interval.
      tolerance_(std::min<uint64_t>(500, interval_ / 2)) {}

bool IdlePeriods::Sample(uint64_t nowMs, uint64_t idleMs) {
    const uint64_t start = nowMs > idleMs ? nowMs - idleMs : 0;
    const uint64_t moved = start > periodStart_ ? start - periodStart_ : periodStart_ - start;
    if (!havePeriod_ || moved > tolerance_) {
        havePeriod_ = true;
        periodStart_ = start;
        fired_ = false;
    }
    bool fire = false;
    if (idleMs >= interval_ && !fired_) {
        fired_ = true;
        fire = true;
    }
    if (!fired_) {
        // Nothing can happen before the interval is reached, unless activity restarts it.
        nextWait_ = std::clamp<uint64_t>(interval_ - idleMs, kShortestWait, kLongestWait);
    } else {
        // Reported: only activity starts the next period; look for it now and then.
        nextWait_ = std::clamp<uint64_t>(interval_ / 2, kShortestWait, kLongestWaitAfterReport);
    }
    return fire;
}

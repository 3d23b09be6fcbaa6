#include "app/InhibitedIdlePeriods.h"

#include <algorithm>

InhibitedIdlePeriods::InhibitedIdlePeriods(uint64_t intervalMs) : periods_(intervalMs) {}

bool InhibitedIdlePeriods::Sample(uint64_t nowMs, uint64_t idleMs, bool inhibited) {
    // The first sample without an inhibitor after samples with one is taken as the moment
    // it ended: the period may not have begun before.
    if (inhibited_ && !inhibited) freeSince_ = nowMs;
    inhibited_ = inhibited;
    uint64_t idle = idleMs;
    if (inhibited) {
        // An inhibited session counts as active: each sample starts a new period, which
        // cannot reach the interval.
        idle = 0;
    } else if (freeSince_) {
        idle = std::min(idle, nowMs > *freeSince_ ? nowMs - *freeSince_ : 0);
    }
    return periods_.Sample(nowMs, idle);
}

uint64_t InhibitedIdlePeriods::NextWait() const {
    const uint64_t wait = periods_.NextWait();
    return inhibited_ ? std::min(wait, kLongestWaitWhileInhibited) : wait;
}

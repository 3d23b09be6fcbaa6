// Idle periods for a source that tells the session's idle time, with inhibitors: while a
// program holds idle off (a film, a presentation) nothing is reported, and when the last
// inhibitor ends the idle period starts anew from that moment, so that the show comes only
// after a full interval of no activity once the film is over. Built on IdlePeriods: the
// idle time it is given is the session's, cut back to the time since the inhibitors ended.
//
// Times in milliseconds on one monotonic clock of the caller's. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "app/IdlePeriods.h"

class InhibitedIdlePeriods {
public:
    // The longest wait between samples while an inhibitor is present (its end is only
    // seen at a sample), in milliseconds.
    static constexpr uint64_t kLongestWaitWhileInhibited = 3000;

    explicit InhibitedIdlePeriods(uint64_t intervalMs);

    // The session had been idle `idleMs` at `nowMs`, and an inhibitor was present or not.
    // True when this idle period has just reached the interval (reported once).
    bool Sample(uint64_t nowMs, uint64_t idleMs, bool inhibited);
    // How long to wait after the last sample before the next one.
    uint64_t NextWait() const;

private:
    IdlePeriods periods_;
    bool inhibited_ = false;
    std::optional<uint64_t> freeSince_;  // when the last inhibitor was seen gone
};

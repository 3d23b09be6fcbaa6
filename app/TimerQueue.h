// Window timers: each window has timers by id, each with a period. A timer is due on a
// fixed grid (set time + k × period); a timer has at most one tick pending, so ticks
// that are late merge into one instead of queueing up. Setting a running timer again
// restarts its period from now. Periods below the shortest one are raised to it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/WindowMessages.h"
#include "platform/Clock.h"

class TimerQueue {
public:
    // The shortest period (a period of 0 fires after this many milliseconds) and the
    // longest one, in milliseconds.
    static constexpr uint32_t kMinimumPeriod = 10;
    static constexpr uint32_t kMaximumPeriod = 0x7FFFFFFF;

    // `clock` must outlive the queue.
    explicit TimerQueue(const Clock& clock);

    // Sets timer `id` of `hwnd` to `periodMs`, first due one period from now. A timer of
    // that id that is already set is restarted with the new period; its pending tick is
    // dropped. Id 0 is a valid id here (the window decides what it means).
    void Set(HWND hwnd, UINT id, uint32_t periodMs);
    // Stops timer `id` of `hwnd`; false when it was not set. A pending tick goes with it.
    bool Kill(HWND hwnd, UINT id);
    // Stops every timer of `hwnd` (the window is gone).
    void KillAll(HWND hwnd);

    bool IsSet(HWND hwnd, UINT id) const;
    // The period of a set timer after clamping, in milliseconds.
    std::optional<uint32_t> Period(HWND hwnd, UINT id) const;
    // When a set timer is next due, in clock milliseconds.
    std::optional<uint64_t> Due(HWND hwnd, UINT id) const;
    // The earliest due time of all timers, or nothing when none is set.
    std::optional<uint64_t> NextDue() const;
    // Whether some timer is due at the clock's present time.
    bool HasDueTick() const;

    // Takes the tick that is due now, if any: the timer with the earliest due time, the
    // lowest id among those due together. Fills `tick` with its WM_TIMER message (id in
    // wParam) and moves the timer to the first point of its grid after now.
    bool TakeDueTick(Message& tick);

private:
    struct Timer {
        HWND hwnd;
        UINT id;
        uint32_t period;
        uint64_t due;
    };
    Timer* Find(HWND hwnd, UINT id);
    const Timer* Find(HWND hwnd, UINT id) const;

    const Clock& clock_;
    std::vector<Timer> timers_;
};

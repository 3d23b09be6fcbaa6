/*
 * Keeps the timers in an unsorted vector and searches it on each call, with window and id together
 * as the key. Set stores an absolute due time, and a tick is not stored anywhere: it is pending
 * simply because the due time has been reached. TakeDueTick turns one such timer into a message
 * and moves its due time on, so repeated calls drain the due timers one by one.
 */
#include "app/TimerQueue.h"

#include <algorithm>

TimerQueue::TimerQueue(const Clock& clock) : clock_(clock) {}

// The pointer refers into timers_ and holds only until a timer is added or removed.
TimerQueue::Timer* TimerQueue::Find(HWND hwnd, UINT id) {
    for (Timer& t : timers_)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

const TimerQueue::Timer* TimerQueue::Find(HWND hwnd, UINT id) const {
    for (const Timer& t : timers_)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

void TimerQueue::Set(HWND hwnd, UINT id, uint32_t periodMs) {
    // The lower bound also keeps the period from being 0, by which TakeDueTick divides.
    const uint32_t period = std::clamp(periodMs, kMinimumPeriod, kMaximumPeriod);
    const uint64_t due = clock_.NowMilliseconds() + period;
    if (Timer* t = Find(hwnd, id)) {
        t->period = period;
        t->due = due;
        return;
    }
    timers_.push_back(Timer{hwnd, id, period, due});
}

bool TimerQueue::Kill(HWND hwnd, UINT id) {
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

void TimerQueue::KillAll(HWND hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool TimerQueue::IsSet(HWND hwnd, UINT id) const { return Find(hwnd, id) != nullptr; }

std::optional<uint32_t> TimerQueue::Period(HWND hwnd, UINT id) const {
    if (const Timer* t = Find(hwnd, id)) return t->period;
    return std::nullopt;
}

std::optional<uint64_t> TimerQueue::Due(HWND hwnd, UINT id) const {
    if (const Timer* t = Find(hwnd, id)) return t->due;
    return std::nullopt;
}

std::optional<uint64_t> TimerQueue::NextDue() const {
    std::optional<uint64_t> next;
    for (const Timer& t : timers_)
        if (!next || t.due < *next) next = t.due;
    return next;
}

bool TimerQueue::HasDueTick() const {
    const std::optional<uint64_t> next = NextDue();
    // A due time equal to now counts as due, as it does in TakeDueTick.
    return next && *next <= clock_.NowMilliseconds();
}

bool TimerQueue::TakeDueTick(Message& tick) {
    const uint64_t now = clock_.NowMilliseconds();
    Timer* chosen = nullptr;
    for (Timer& t : timers_) {
        if (t.due > now) continue;
        // If both due time and id are equal, which takes two windows, the timer set up first stays
        // chosen.
        if (!chosen || t.due < chosen->due || (t.due == chosen->due && t.id < chosen->id)) chosen = &t;
    }
    if (!chosen) return false;
    // Clears what the caller's message held before, lParam and windowPos included.
    tick = Message{};
    tick.hwnd = chosen->hwnd;
    tick.message = WM_TIMER;
    tick.wParam = chosen->id;
    // Every grid point that passed while the tick waited merges into this one tick.
    const uint64_t missed = (now - chosen->due) / chosen->period;
    // Adding whole periods to the old due time, not to now, keeps the grid. Due at 1000 with
    // period 100 and taken at 1350, missed is 3 and the next due time is 1400.
    chosen->due += (missed + 1) * chosen->period;
    return true;
}

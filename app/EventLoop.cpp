/*
 * Runs one queue that mixes posted messages with window-system events and hands each to the target
 * registered for its window. RunUntil drives it: idle passes while nothing waits, then a wait
 * bounded by the next timer, then dispatch until nothing is left. GetMessage turns to the quit
 * flag and the timers only once the queue is empty, which gives them their lower priority.
 */
#include "app/EventLoop.h"

#include <algorithm>
#include <limits>

#include "platform/WindowSystem.h"

EventLoop::EventLoop(const Clock& clock, WindowSystem& windows)
    : clock_(clock), windows_(windows), timers_(clock) {}

void EventLoop::Register(HWND hwnd, MessageTarget* target) {
    // Registering a window again replaces its target, which keeps one entry per hwnd; SendMessage
    // relies on that by stopping at the first match.
    for (Registration& r : windowsRegistered_) {
        if (r.hwnd == hwnd) {
            r.target = target;
            return;
        }
    }
    windowsRegistered_.push_back(Registration{hwnd, target});
}

void EventLoop::Unregister(HWND hwnd) {
    std::erase_if(windowsRegistered_, [&](const Registration& r) { return r.hwnd == hwnd; });
    timers_.KillAll(hwnd);
}

bool EventLoop::IsWindow(HWND hwnd) const {
    return hwnd != nullptr && std::any_of(windowsRegistered_.begin(), windowsRegistered_.end(),
                                          [&](const Registration& r) { return r.hwnd == hwnd; });
}

BOOL EventLoop::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd)) return FALSE;
    Message m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    queue_.push_back(m);
    return TRUE;
}

LRESULT EventLoop::SendMessage(const Message& message) {
    // The loop is left straight after the call, so a WindowProc may register or unregister windows
    // without upsetting the iteration.
    for (const Registration& r : windowsRegistered_)
        if (r.hwnd == message.hwnd) return r.target->WindowProc(message);
    return 0;
}

void EventLoop::PostQuitMessage(int exitCode) {
    quitPosted_ = true;
    exitCode_ = exitCode;
}

void EventLoop::Poll() {
    inbox_.clear();
    windows_.WaitForEvents(0, inbox_);
    queue_.insert(queue_.end(), inbox_.begin(), inbox_.end());
}

bool EventLoop::HasMessage() {
    Poll();
    return !queue_.empty() || quitPosted_ || timers_.HasDueTick();
}

bool EventLoop::GetMessage(Message& message) {
    if (!queue_.empty()) {
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    if (quitPosted_) {
        // The waiting flag is cleared but quitReceived_ stays set, so a later RunUntil returns
        // true at once.
        quitPosted_ = false;
        quitReceived_ = true;
        return false;
    }
    // RunUntil reads false as the quit message, so call this only after HasMessage has found
    // something.
    return timers_.TakeDueTick(message);
}

void EventLoop::Dispatch(const Message& message) {
    // A window that is gone gets nothing (a WM_CLOSE posted twice finds it destroyed).
    SendMessage(message);
}

int EventLoop::Run() {
    RunUntil(std::numeric_limits<uint64_t>::max());
    return exitCode_;
}

bool EventLoop::RunUntil(uint64_t limitMs) {
    if (quitReceived_) return true;
    for (;;) {
        while (idle_ && !HasMessage()) {
            const BOOL more = idleHandler_ ? idleHandler_->OnIdle(idleCount_) : BaseOnIdle(idleCount_);
            // Stops at the maximum instead of overflowing when a handler keeps asking for more
            // passes.
            if (idleCount_ < std::numeric_limits<int32_t>::max()) ++idleCount_;
            if (!more) idle_ = false;
        }
        if (!HasMessage()) {
            if (clock_.NowMilliseconds() >= limitMs) return false;
            uint64_t deadline = limitMs;
            // With limitMs 1000, a timer due at 400 ends the wait at 400; one due at 1500 leaves
            // it at 1000, and the next turn returns false.
            if (const std::optional<uint64_t> due = timers_.NextDue()) deadline = std::min(deadline, *due);
            inbox_.clear();
            windows_.WaitForEvents(deadline, inbox_);
            queue_.insert(queue_.end(), inbox_.begin(), inbox_.end());
            continue;
        }
        // Everything that is waiting is dispatched before the next idle pass.
        do {
            // Strictly past the limit: what is waiting at exactly limitMs is still dispatched.
            if (clock_.NowMilliseconds() > limitMs) return false;
            Message message;
            if (!GetMessage(message)) return true;
            Dispatch(message);
            idle_ = true;
            idleCount_ = 0;
        } while (HasMessage());
    }
}

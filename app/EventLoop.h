// The message loop of the main thread: posted messages and window-system input first,
// in arrival order, then the quit message, then timer ticks (lowest priority); idle
// passes whenever nothing is waiting, with a count that rises from 0 and starts over
// after each dispatched message. It waits in the window system until the next timer is
// due, so it uses no processor time between ticks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "app/IdleHandler.h"
#include "app/MessageTarget.h"
#include "app/TimerQueue.h"
#include "app/WindowMessages.h"
#include "platform/Clock.h"

class WindowSystem;

class EventLoop {
public:
    // The housekeeping idle of a loop with no handler of its own: one more pass after the
    // first, then wait.
    static BOOL BaseOnIdle(int32_t count) { return count < 1 ? TRUE : FALSE; }

    // `clock` and `windows` must outlive the loop.
    EventLoop(const Clock& clock, WindowSystem& windows);

    const Clock& GetClock() const { return clock_; }
    TimerQueue& Timers() { return timers_; }
    const TimerQueue& Timers() const { return timers_; }

    // The idle handler, or null for BaseOnIdle.
    void SetIdleHandler(IdleHandler* handler) { idleHandler_ = handler; }

    // Messages for `hwnd` go to `target` until Unregister. Unregistering drops the
    // window's timers; messages still queued for it are dropped when they come up.
    void Register(HWND hwnd, MessageTarget* target);
    void Unregister(HWND hwnd);
    bool IsWindow(HWND hwnd) const;

    // Queues a message for `hwnd`; FALSE when there is no such window.
    BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Delivers `message` to its window at once and returns the answer (0 when the window
    // does not exist).
    LRESULT SendMessage(const Message& message);
    // Ends the loop with `exitCode` once the messages queued before it are dispatched.
    void PostQuitMessage(int exitCode);

    // Runs until the quit message; returns its exit code.
    int Run();
    // Runs until the quit message (true), or (false) until the clock has reached
    // `limitMs` with nothing left to dispatch and the idle passes done, or has passed
    // `limitMs` (what is still waiting then stays for the next run). With a virtual
    // clock this plays exactly the events and timers due up to `limitMs`.
    bool RunUntil(uint64_t limitMs);

    // The quit message is waiting / has been taken (the loop has ended).
    bool QuitPosted() const { return quitPosted_; }
    bool QuitReceived() const { return quitReceived_; }
    int ExitCode() const { return exitCode_; }

private:
    // Collects window-system events that are already there, without waiting.
    void Poll();
    bool HasMessage();
    // The next message in priority order; false for the quit message.
    bool GetMessage(Message& message);
    void Dispatch(const Message& message);

    struct Registration {
        HWND hwnd;
        MessageTarget* target;
    };

    const Clock& clock_;
    WindowSystem& windows_;
    TimerQueue timers_;
    IdleHandler* idleHandler_ = nullptr;
    std::vector<Registration> windowsRegistered_;
    std::deque<Message> queue_;
    std::vector<Message> inbox_;
    bool idle_ = true;
    int32_t idleCount_ = 0;
    bool quitPosted_ = false;
    bool quitReceived_ = false;
    int exitCode_ = 0;
};

// Listens for systemd-logind's PrepareForSleep signal on the system bus and reports
// that the system is about to suspend or hibernate. Its own thread runs the D-Bus
// connection; the callback is called on that thread.
#pragma once

#include <functional>
#include <memory>

class LogindSleepWatcher final {
public:
    // `onSleep` is called each time the system is about to sleep. Without a system bus
    // the watcher does nothing (Active() is false).
    explicit LogindSleepWatcher(std::function<void()> onSleep);
    // Stops listening and joins the thread.
    ~LogindSleepWatcher();
    LogindSleepWatcher(const LogindSleepWatcher&) = delete;
    LogindSleepWatcher& operator=(const LogindSleepWatcher&) = delete;

    bool Active() const;

    // The connection and its thread (defined with the D-Bus code).
    struct State;

private:
    std::unique_ptr<State> state_;
};

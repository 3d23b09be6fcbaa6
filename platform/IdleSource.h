// Where the idle watcher learns that the session has been idle long enough: the
// desktop's idle monitor, the Wayland compositor's idle notifier, or the X server's idle
// time. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IdleSource {
public:
    enum class Wake {
        Idle,   // the session's idle time reached the interval
        Other,  // a descriptor given to Wait has something to read
        Lost,   // the source went away; Error() says how
    };

    virtual ~IdleSource() = default;
    // What the source is, for messages ("GNOME's idle monitor").
    virtual std::string Name() const = 0;
    // Starts watching for `intervalMs` milliseconds of idle time: from then on, each time
    // the session's idle time reaches the interval (once per idle period: only activity
    // starts the next one), a Wait returns Idle. False when the source cannot watch.
    virtual bool Watch(uint64_t intervalMs) = 0;
    // Waits for the next idle period's end or until one of `otherFds` (file descriptors
    // of the caller's; -1 entries are left out) becomes readable.
    virtual Wake Wait(const std::vector<int>& otherFds) = 0;
    // Why the source cannot watch or was lost.
    virtual const std::string& Error() const = 0;
};

// Starting and ending the copies of the saver that the idle watcher runs, one per
// monitor. Main thread only.
#pragma once

#include <cstdint>

class SaverLauncher {
public:
    virtual ~SaverLauncher() = default;
    // How many monitors the desktop has now; at least 1.
    virtual int32_t MonitorCount() = 0;
    // Starts the saver full screen on monitor `monitor` (0-based) of `monitors`, told that
    // the session has been idle `idleSeconds`. Returns the copy's id (> 0), or 0 when it
    // could not be started.
    virtual int32_t Start(int32_t monitor, int32_t monitors, int32_t idleSeconds) = 0;
    // Asks copy `id` to end (it shuts down as on any end signal).
    virtual void Stop(int32_t id) = 0;
    // Ends copy `id` at once, without its shut-down.
    virtual void Kill(int32_t id) = 0;
};

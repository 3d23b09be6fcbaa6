// Turns SIGTERM, SIGHUP and SIGINT into SDL events, so that a request to end reaches the
// event loop like any other event. The signals are caught by EndSignals; a thread of the
// watcher waits on its descriptor and pushes an SDL event, which wakes a loop waiting for
// events. One watcher at a time per process. A request caught before the watcher is
// pushed as soon as the watcher is in place.
#pragma once

#include <cstdint>
#include <thread>

class SdlSignalWatcher final {
public:
    // Pushes an event of type `eventType` (registered with SDL) with the signal number as
    // its code for every request caught. SDL's events must be initialised.
    explicit SdlSignalWatcher(uint32_t eventType);
    // Stops the thread; the signals stay caught by EndSignals.
    ~SdlSignalWatcher();
    SdlSignalWatcher(const SdlSignalWatcher&) = delete;
    SdlSignalWatcher& operator=(const SdlSignalWatcher&) = delete;

    // Whether the signals reach this watcher.
    bool Active() const { return active_; }

private:
    void Watch(int signalFd);

    uint32_t eventType_;
    int stopReadFd_ = -1;  // readable when the thread is to end
    int stopWriteFd_ = -1;
    bool active_ = false;
    std::thread thread_;
};

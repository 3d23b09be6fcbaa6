// Turns SIGTERM, SIGHUP and SIGINT into SDL events, so that a request to end reaches the
// event loop like any other event. The signal handler only writes the signal number into
// a pipe; a thread of the watcher reads it and pushes an SDL event, which wakes a loop
// waiting for events. One watcher at a time per process. A request caught before the
// watcher (EndSignals) is pushed as soon as the watcher is in place.
#pragma once

#include <cstdint>
#include <thread>

class SdlSignalWatcher final {
public:
    // Pushes an event of type `eventType` (registered with SDL) with the signal number as
    // its code for every signal caught. SDL's events must be initialised.
    explicit SdlSignalWatcher(uint32_t eventType);
    // Stops the thread and puts back the handlers that were there before.
    ~SdlSignalWatcher();
    SdlSignalWatcher(const SdlSignalWatcher&) = delete;
    SdlSignalWatcher& operator=(const SdlSignalWatcher&) = delete;

    // Whether the handlers are installed.
    bool Active() const { return active_; }

private:
    void Watch();

    uint32_t eventType_;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool active_ = false;
    std::thread thread_;
};

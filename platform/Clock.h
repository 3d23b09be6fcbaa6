// Time as the core sees it. The core never reads the operating system's clock itself:
// the event loop's clock is the only source, so tests and tools can run on virtual time.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards. Main thread.
    virtual uint64_t NowMilliseconds() const = 0;
    // Calendar time in whole seconds (as the C library's time()); seeds "random". Main thread.
    virtual int64_t CalendarSeconds() const = 0;
};

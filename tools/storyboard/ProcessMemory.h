// The resident memory of this process as the kernel accounts it (/proc/self/status).
// Any thread.
#pragma once

#include <cstdint>

struct ProcessMemory {
    int64_t peakKib = -1;      // VmHWM: the most resident memory so far; -1 unknown
    int64_t residentKib = -1;  // VmRSS: resident memory now; -1 unknown

    // Reads both figures; each stays -1 when the kernel does not give it.
    static ProcessMemory Read();
};

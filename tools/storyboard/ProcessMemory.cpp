/*
 * Scans the kernel's status text for two prefixed lines; if it cannot be opened, both figures stay
 * at -1.
 */
#include "tools/storyboard/ProcessMemory.h"

#include <cstdio>
#include <cstring>

ProcessMemory ProcessMemory::Read() {
    ProcessMemory memory;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return memory;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        // The offset 6 skips the prefix, and %lld itself passes over the tab and spaces.
        long long kib = 0;
        // Lines such as "VmHWM:\t  123456 kB".
        if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%lld", &kib) == 1) memory.peakKib = kib;
        if (std::strncmp(line, "VmRSS:", 6) == 0 && std::sscanf(line + 6, "%lld", &kib) == 1)
            memory.residentKib = kib;
    }
    std::fclose(status);
    return memory;
}

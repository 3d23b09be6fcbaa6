// What tells one version of a file from another: the file (device and inode) and its
// size, modification and status-change times to the nanosecond. A file rewritten in
// place, replaced by a rename or touched gets another identity.
#pragma once

#include <cstdint>

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

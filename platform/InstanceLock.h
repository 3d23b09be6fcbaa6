// The named single-instance mutex: held from a successful Acquire until the object is
// destroyed or the process ends.
#pragma once

#include <string>

class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock called `name`. Returns false when another process (or another
    // InstanceLock of this process) already holds it. Main thread.
    virtual bool Acquire(const std::string& name) = 0;
};

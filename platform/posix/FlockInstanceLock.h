// The single-instance lock as an flock on a file named after the lock, in
// $XDG_RUNTIME_DIR (else the temp folder), held until the object or the process ends.
#pragma once

#include <string>

#include "platform/InstanceLock.h"

class FlockInstanceLock final : public InstanceLock {
public:
    // `directory` empty: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
    explicit FlockInstanceLock(std::string directory = {});
    ~FlockInstanceLock() override;
    bool Acquire(const std::string& name) override;

    // The folder the lock files are made in.
    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
    int fd_ = -1;
};

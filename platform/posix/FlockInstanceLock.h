// The single-instance lock as an flock on a file named after the lock, held until the
// object or the process ends. The files live in $XDG_RUNTIME_DIR, the user's own folder;
// without it, in a folder of the user's own in the temp folder ($TMPDIR, else /tmp),
// "lumo-brivane-UID", made mode 0700 and used only when it is a real folder (no link)
// owned by the user with no access for anyone else, so that no other user can hold,
// plant or redirect the user's locks. Lock files are opened without following links.
//
// A lock that cannot be had for any reason but another holder (no usable folder, a file
// that cannot be opened) is not taken: Acquire then answers true, as the saver runs
// without it, and Problem() says why.
#pragma once

#include <string>

#include "platform/InstanceLock.h"

class FlockInstanceLock final : public InstanceLock {
public:
    // `directory` empty: the user's folder as above; otherwise that folder, as it is.
    explicit FlockInstanceLock(std::string directory = {});
    ~FlockInstanceLock() override;
    // False only when another process (or another lock object) holds the lock.
    bool Acquire(const std::string& name) override;

    // The folder the lock files are made in; empty when no usable one was found.
    const std::string& Directory() const { return directory_; }
    // Why the last Acquire took no lock though nobody holds it; empty when it took one
    // or another holds it.
    const std::string& Problem() const { return problem_; }

    // The user's own folder for lock files in `temp` when it is (or can be made) a real
    // folder of this user with no access for others; empty with the reason in `why`.
    static std::string PrivateFolder(const std::string& temp, std::string& why);

private:
    std::string directory_;
    std::string problem_;
    int fd_ = -1;
};

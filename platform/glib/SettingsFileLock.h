// An exclusive flock on the settings lock file, held while the object lives: it orders
// the changes several processes make to one settings file. The lock file is separate
// because the settings file is replaced by rename (a lock on it would go with the old
// file); it is made once, mode 0600, and never renamed or removed.
#pragma once

#include <string>

class SettingsFileLock final {
public:
    // Opens (creating it when missing, never through a symbolic link) `path` and waits
    // for the lock.
    explicit SettingsFileLock(const std::string& path);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // The errno of the failure when the lock is not held, else 0.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

/*
 * Opens the lock file and waits for an exclusive flock on it. The descriptor is stored only once
 * the lock is held, so each early return leaves fd_ at -1 with an errno value beside it.
 */
#include "platform/glib/SettingsFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SettingsFileLock::SettingsFileLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = EINVAL;
        ::close(fd);
        return;
    }
    int result;
    // A signal can interrupt the wait, which then starts again.
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SettingsFileLock::~SettingsFileLock() {
    // Closing the last descriptor releases the flock.
    if (fd_ >= 0) ::close(fd_);
}

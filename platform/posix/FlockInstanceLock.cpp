#include "platform/posix/FlockInstanceLock.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DefaultDirectory() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        struct stat st;
        if (value && *value && ::stat(value, &st) == 0 && S_ISDIR(st.st_mode)) return value;
    }
    return "/tmp";
}

}  // namespace

FlockInstanceLock::FlockInstanceLock(std::string directory)
    : directory_(directory.empty() ? DefaultDirectory() : std::move(directory)) {}

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlockInstanceLock::Acquire(const std::string& name) {
    if (fd_ >= 0) return true;
    const std::string path = directory_ + "/" + name;
    // O_NOFOLLOW: in a shared temp folder a planted link must not redirect the file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

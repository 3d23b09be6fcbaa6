/*
 * Holds a single-instance lock through flock on an open file. The constructor settles the folder:
 * the given one, the runtime folder, or a private one in the temp folder that must pass
 * PrivateFolder's checks. Acquire then opens and locks a file there, and the descriptor it keeps
 * stands for the lock, which the destructor gives up by closing it.
 */
#include "platform/posix/FlockInstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string FlockInstanceLock::PrivateFolder(const std::string& temp, std::string& why) {
    const uid_t uid = ::geteuid();
    const std::string folder = temp + "/lumo-brivane-" + std::to_string(uid);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    // Whatever stands there, made by us a moment ago or by someone else long before:
    // only a real folder of ours that nobody else may enter will do.
    struct stat st;
    // lstat looks at a link itself, so a link to a folder fails the folder test below.
    if (::lstat(folder.c_str(), &st) != 0) {
        why = folder + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder + " is no folder";
        return {};
    }
    if (st.st_uid != uid) {
        why = folder + " belongs to another user";
        return {};
    }
    // Mode 0750 leaves 050 here and is refused; 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        why = folder + " may be entered by other users";
        return {};
    }
    return folder;
}

FlockInstanceLock::FlockInstanceLock(std::string directory) : directory_(std::move(directory)) {
    if (!directory_.empty()) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtime)) {
        directory_ = runtime;
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    directory_ = PrivateFolder(IsFolder(tmp) ? tmp : "/tmp", problem_);
}

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FlockInstanceLock::Acquire(const std::string& name) {
    // An object holds one lock; once it has it, a further call succeeds whatever the name.
    if (fd_ >= 0) return true;
    if (directory_.empty()) {
        // problem_ says why there is no folder.
        return true;
    }
    // Cleared only past the folder check, which would otherwise lose the constructor's reason.
    problem_.clear();
    const std::string path = directory_ + "/" + name;
    // O_NOFOLLOW: a planted link must not redirect the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = path + " cannot be opened: " + std::strerror(errno);
        return true;
    }
    // The lock belongs to this open of the file, so a second object in the same process is refused
    // too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return false;
        problem_ = path + " cannot be locked: " + std::strerror(error);
        return true;
    }
    fd_ = fd;
    return true;
}

/*
 * Holds at most one descriptor, with fd_ at -1 while closed, so Close can be repeated and a failed
 * Open leaves the object closed.
 */
#include "platform/v4l2/V4l2DeviceNode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

V4l2DeviceNode::~V4l2DeviceNode() { Close(); }

int V4l2DeviceNode::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could overwrite errno.
        errno = ENODEV;
        return -1;
    }
    fd_ = fd;
    return 0;
}

void V4l2DeviceNode::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

int V4l2DeviceNode::Ioctl(unsigned long request, void* arg) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    int result;
    do {
        result = ::ioctl(fd_, request, arg);
    } while (result < 0 && errno == EINTR);
    // Some requests return positive numbers on success; callers see those as 0.
    return result < 0 ? -1 : 0;
}

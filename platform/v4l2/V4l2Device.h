// The kernel calls the V4L2 backend makes on a camera's device node, behind a seam so
// that tests run on a fake device instead of a camera. Main thread only.
#pragma once

#include <string>

class V4l2Device {
public:
    virtual ~V4l2Device() = default;
    // Opens the device node at `path`, closing any node opened before. 0, or -1 with
    // errno set.
    virtual int Open(const std::string& path) = 0;
    // Closes the node; nothing happens when none is open.
    virtual void Close() = 0;
    // ioctl(2) `request` with `arg` on the open node. 0, or -1 with errno set (EBADF when
    // no node is open). `arg` stays the caller's.
    virtual int Ioctl(unsigned long request, void* arg) = 0;
};

// The V4L2 device seam over the kernel: open(2) of a character device node, ioctl(2) on
// it. Main thread only.
#pragma once

#include <string>

#include "platform/v4l2/V4l2Device.h"

class V4l2DeviceNode final : public V4l2Device {
public:
    V4l2DeviceNode() = default;
    ~V4l2DeviceNode() override;
    V4l2DeviceNode(const V4l2DeviceNode&) = delete;
    V4l2DeviceNode& operator=(const V4l2DeviceNode&) = delete;

    // Opens read-write and non-blocking. A path that is no character device (a regular
    // file, a folder) fails with ENODEV and is not kept open.
    int Open(const std::string& path) override;
    void Close() override;
    // Repeats the call when a signal interrupts it.
    int Ioctl(unsigned long request, void* arg) override;

private:
    int fd_ = -1;
};

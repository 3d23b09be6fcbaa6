// A V4L2 device node for tests: a table of integer controls that answers the control
// queries, reads and writes as a driver does (writes clamped to the control's range and
// step), settable failures, and a record of every call.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/v4l2/V4l2Device.h"

struct FakeV4l2Control {
    uint32_t id = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    int32_t value = 0;
    // Reported as flags by the query; a disabled control answers no read or write.
    bool disabled = false;
    bool inactive = false;
    bool readOnly = false;
    // While the control with this id is enabled and nonzero, this one is reported
    // inactive and refuses writes with EBUSY (0: never), as a colour temperature does
    // while automatic white balance is on, on many cameras.
    uint32_t inactiveWhileOn = 0;
    // errno that reads / writes of this control fail with (0: they succeed).
    int readError = 0;
    int writeError = 0;
};

struct FakeV4l2Call {
    enum class Kind { Open, Close, QueryControl, GetControl, SetControl, Other };
    Kind kind = Kind::Other;
    uint32_t id = 0;     // the control asked about
    int32_t value = 0;   // the value asked to write (SetControl)
    int error = 0;       // errno the call failed with (0: it succeeded)
};

// A write as a test compares it: control and value asked for.
struct FakeV4l2Write {
    uint32_t id = 0;
    int32_t value = 0;
    bool operator==(const FakeV4l2Write&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FakeV4l2Write& write);

class FakeV4l2Device final : public V4l2Device {
public:
    int Open(const std::string& path) override;
    void Close() override;
    // Answers VIDIOC_QUERYCTRL, VIDIOC_G_CTRL and VIDIOC_S_CTRL; any other request fails
    // with ENOTTY, every request with EBADF while the node is closed.
    int Ioctl(unsigned long request, void* arg) override;

    // The control with `id`, or null.
    FakeV4l2Control* Find(uint32_t id);
    // The current value of the control with `id` (it must exist).
    int32_t Value(uint32_t id) const;
    // Every VIDIOC_S_CTRL asked for, succeeded or not, in order.
    std::vector<FakeV4l2Write> Writes() const;

    // Settable behaviour.
    std::vector<FakeV4l2Control> controls;
    int openError = 0;  // errno that Open fails with (0: it opens)

    // State.
    bool isOpen = false;
    std::string openedPath;
    std::vector<FakeV4l2Call> calls;

private:
    int Fail(FakeV4l2Call call, int error);
    bool MasterOn(const FakeV4l2Control& control) const;
    bool IsInactive(const FakeV4l2Control& control) const;
};

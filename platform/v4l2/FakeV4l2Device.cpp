/*
 * Plays a camera's control node from an in-memory table, so code that drives V4L2 controls can run
 * without hardware. A test fills `controls` and the error fields, lets the code under test call
 * Open, Ioctl and Close, then inspects `calls`, Value or Writes. Ioctl first turns the request
 * into a call record, then looks up the control and applies the request. Refusals leave through
 * Fail, which records the call with its errno, so failed calls stand in the same ordered log as
 * successful ones.
 */
#include "platform/v4l2/FakeV4l2Device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <stdexcept>

std::ostream& operator<<(std::ostream& out, const FakeV4l2Write& write) {
    // The base goes back to decimal before the value, which also leaves the stream printing
    // decimal afterwards: id 0x00980900 with value 5 prints as {0x980900 = 5}.
    return out << "{0x" << std::hex << write.id << std::dec << " = " << write.value << "}";
}

int FakeV4l2Device::Open(const std::string& path) {
    // Reopening logs a Close before the Open. When openError is set the old node is closed all the
    // same, and openedPath keeps the last path that opened.
    Close();
    FakeV4l2Call call{FakeV4l2Call::Kind::Open};
    if (openError != 0) return Fail(call, openError);
    calls.push_back(call);
    isOpen = true;
    openedPath = path;
    return 0;
}

void FakeV4l2Device::Close() {
    // Closing a closed node leaves no record, so each Close in the log ends a successful Open.
    if (!isOpen) return;
    calls.push_back({FakeV4l2Call::Kind::Close});
    isOpen = false;
}

int FakeV4l2Device::Ioctl(unsigned long request, void* arg) {
    FakeV4l2Call call;
    if (request == VIDIOC_QUERYCTRL) {
        call.kind = FakeV4l2Call::Kind::QueryControl;
        // The id is copied out before the checks below, so a call refused on a closed node or for
        // an unknown control still records which control it asked for.
        call.id = static_cast<v4l2_queryctrl*>(arg)->id;
    } else if (request == VIDIOC_G_CTRL) {
        call.kind = FakeV4l2Call::Kind::GetControl;
        call.id = static_cast<v4l2_control*>(arg)->id;
    } else if (request == VIDIOC_S_CTRL) {
        call.kind = FakeV4l2Call::Kind::SetControl;
        call.id = static_cast<v4l2_control*>(arg)->id;
        call.value = static_cast<v4l2_control*>(arg)->value;
    } else {
        // `arg` is not touched here, as its type is unknown for other requests; the record keeps
        // kind Other and id 0.
        return Fail(call, isOpen ? ENOTTY : EBADF);
    }
    if (!isOpen) return Fail(call, EBADF);

    FakeV4l2Control* control = Find(call.id);
    if (control == nullptr) return Fail(call, EINVAL);

    switch (call.kind) {
        case FakeV4l2Call::Kind::QueryControl: {
            auto* query = static_cast<v4l2_queryctrl*>(arg);
            // Clears the caller's struct, id included, which is why the id is filled in again. The
            // zeros also end the name, as strncpy below leaves the last byte alone.
            std::memset(query, 0, sizeof *query);
            query->id = control->id;
            query->type = V4L2_CTRL_TYPE_INTEGER;
            std::strncpy(reinterpret_cast<char*>(query->name), "fake control", sizeof query->name - 1);
            query->minimum = control->minimum;
            query->maximum = control->maximum;
            query->step = control->step;
            query->default_value = control->defaultValue;
            if (control->disabled) query->flags |= V4L2_CTRL_FLAG_DISABLED;
            if (IsInactive(*control)) query->flags |= V4L2_CTRL_FLAG_INACTIVE;
            if (control->readOnly) query->flags |= V4L2_CTRL_FLAG_READ_ONLY;
            break;
        }
        case FakeV4l2Call::Kind::GetControl:
            if (control->disabled) return Fail(call, EINVAL);
            if (control->readError != 0) return Fail(call, control->readError);
            static_cast<v4l2_control*>(arg)->value = control->value;
            break;
        case FakeV4l2Call::Kind::SetControl: {
            // The order decides which errno wins when several refusals apply: a writeError set by
            // the test hides the EBUSY of a master control that is on.
            if (control->disabled) return Fail(call, EINVAL);
            if (control->readOnly) return Fail(call, EACCES);
            if (control->writeError != 0) return Fail(call, control->writeError);
            if (MasterOn(*control)) return Fail(call, EBUSY);
            // A driver takes any number: it rounds to the step and clamps to the range.
            const int64_t step = std::max<int64_t>(control->step, 1);
            // 64-bit arithmetic keeps the sums below from overflowing on a range as wide as
            // int32_t. After the clamp the offset from the minimum is not negative, so adding half
            // a step and dividing rounds to the nearest step.
            int64_t value = std::clamp<int64_t>(call.value, control->minimum, control->maximum);
            value = control->minimum + (value - control->minimum + step / 2) / step * step;
            // Rounding up can pass a maximum that is off the grid: with range 0 to 255 and step
            // 10, 255 becomes 260 and comes back to 250.
            if (value > control->maximum) value -= step;
            control->value = static_cast<int32_t>(value);
            // The caller gets the value actually stored, while the record keeps the one asked for.
            static_cast<v4l2_control*>(arg)->value = control->value;
            break;
        }
        default:
            break;
    }
    calls.push_back(call);
    return 0;
}

FakeV4l2Control* FakeV4l2Device::Find(uint32_t id) {
    const auto found = std::find_if(controls.begin(), controls.end(),
                                    [id](const FakeV4l2Control& control) { return control.id == id; });
    // Points into `controls`, so adding or removing entries can invalidate it. With duplicate ids
    // the first entry wins, as in Value and MasterOn.
    return found == controls.end() ? nullptr : &*found;
}

int32_t FakeV4l2Device::Value(uint32_t id) const {
    for (const FakeV4l2Control& control : controls) {
        if (control.id == id) return control.value;
    }
    throw std::out_of_range("no such fake control");
}

std::vector<FakeV4l2Write> FakeV4l2Device::Writes() const {
    std::vector<FakeV4l2Write> writes;
    for (const FakeV4l2Call& call : calls) {
        if (call.kind == FakeV4l2Call::Kind::SetControl) writes.push_back({call.id, call.value});
    }
    return writes;
}

int FakeV4l2Device::Fail(FakeV4l2Call call, int error) {
    call.error = error;
    calls.push_back(call);
    // Set after the record is stored, because growing the vector may itself change errno.
    errno = error;
    return -1;
}

bool FakeV4l2Device::MasterOn(const FakeV4l2Control& control) const {
    if (control.inactiveWhileOn == 0) return false;
    for (const FakeV4l2Control& other : controls) {
        // A disabled master counts as off, and so does one missing from the table.
        if (other.id == control.inactiveWhileOn) return !other.disabled && other.value != 0;
    }
    return false;
}

bool FakeV4l2Device::IsInactive(const FakeV4l2Control& control) const {
    // Feeds the query's flag only. A control marked `inactive` by the test still takes writes;
    // just MasterOn makes them fail.
    return control.inactive || MasterOn(control);
}

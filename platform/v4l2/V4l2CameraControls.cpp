#include "platform/v4l2/V4l2CameraControls.h"

#include <linux/videodev2.h>

#include <optional>

#include "platform/CaptureTypes.h"

namespace {

// The control holding a property's value and the one switching its automatic mode (0:
// none).
struct PropertyControls {
    uint32_t value = 0;
    uint32_t autoSwitch = 0;
};

std::optional<PropertyControls> ControlsOf(VideoProcAmpProperty property) {
    switch (property) {
        case VideoProcAmp_Brightness: return PropertyControls{V4L2_CID_BRIGHTNESS, 0};
        case VideoProcAmp_Contrast: return PropertyControls{V4L2_CID_CONTRAST, 0};
        case VideoProcAmp_Hue: return PropertyControls{V4L2_CID_HUE, V4L2_CID_HUE_AUTO};
        case VideoProcAmp_Saturation: return PropertyControls{V4L2_CID_SATURATION, 0};
        case VideoProcAmp_Sharpness: return PropertyControls{V4L2_CID_SHARPNESS, 0};
        case VideoProcAmp_Gamma: return PropertyControls{V4L2_CID_GAMMA, 0};
        case VideoProcAmp_WhiteBalance:
            return PropertyControls{V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE};
        case VideoProcAmp_BacklightCompensation: return PropertyControls{V4L2_CID_BACKLIGHT_COMPENSATION, 0};
        case VideoProcAmp_Gain: return PropertyControls{V4L2_CID_GAIN, V4L2_CID_AUTOGAIN};
        case VideoProcAmp_ColorEnable: break;  // V4L2 has no colour on/off control
    }
    return std::nullopt;
}

// The control's description when the camera has it: the query answers, the control is
// not disabled and holds a single integer.
std::optional<v4l2_queryctrl> Query(V4l2Device& device, uint32_t id) {
    v4l2_queryctrl query{};
    query.id = id;
    if (device.Ioctl(VIDIOC_QUERYCTRL, &query) != 0) return std::nullopt;
    if (query.flags & V4L2_CTRL_FLAG_DISABLED) return std::nullopt;
    switch (query.type) {
        case V4L2_CTRL_TYPE_INTEGER:
        case V4L2_CTRL_TYPE_BOOLEAN:
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU:
            return query;
        default:
            return std::nullopt;
    }
}

bool Read(V4l2Device& device, uint32_t id, int32_t& value) {
    v4l2_control control{};
    control.id = id;
    if (device.Ioctl(VIDIOC_G_CTRL, &control) != 0) return false;
    value = control.value;
    return true;
}

bool Write(V4l2Device& device, uint32_t id, int32_t value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return device.Ioctl(VIDIOC_S_CTRL, &control) == 0;
}

// Whether the driver would store `value` unchanged: the control is writable and the value
// lies in its range, on its step grid.
bool TakesExactly(const v4l2_queryctrl& query, int32_t value) {
    if (query.flags & V4L2_CTRL_FLAG_READ_ONLY) return false;
    if (value < query.minimum || value > query.maximum) return false;
    const int64_t step = query.step;
    return step <= 1 || (static_cast<int64_t>(value) - query.minimum) % step == 0;
}

}  // namespace

V4l2CameraControls::V4l2CameraControls(std::unique_ptr<V4l2Device> device, std::string devicePath)
    : device_(std::move(device)), devicePath_(std::move(devicePath)) {}

V4l2CameraControls::~V4l2CameraControls() {
    if (open_) device_->Close();
}

bool V4l2CameraControls::EnsureOpen() {
    if (!open_ && device_) open_ = device_->Open(devicePath_) == 0;
    return open_;
}

HRESULT V4l2CameraControls::Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) {
    if (value == nullptr || flags == nullptr) return E_POINTER;
    const std::optional<PropertyControls> ids = ControlsOf(property);
    if (!ids || !EnsureOpen()) return E_FAIL;

    int32_t current = 0;
    if (!Query(*device_, ids->value) || !Read(*device_, ids->value, current)) return E_FAIL;
    int32_t mode = VideoProcAmp_Flags_Manual;
    if (ids->autoSwitch != 0 && Query(*device_, ids->autoSwitch)) {
        int32_t automatic = 0;
        // A switch that is there but cannot be read leaves the mode unknown: restoring a
        // guessed mode would change the camera.
        if (!Read(*device_, ids->autoSwitch, automatic)) return E_FAIL;
        if (automatic != 0) mode = VideoProcAmp_Flags_Auto;
    }
    *value = current;
    *flags = mode;
    return S_OK;
}

HRESULT V4l2CameraControls::Set(VideoProcAmpProperty property, int32_t value, int32_t flags) {
    const std::optional<PropertyControls> ids = ControlsOf(property);
    if (!ids || !EnsureOpen()) return E_FAIL;

    const std::optional<v4l2_queryctrl> query = Query(*device_, ids->value);
    if (!query) return E_FAIL;
    const bool hasSwitch = ids->autoSwitch != 0 && Query(*device_, ids->autoSwitch).has_value();
    const bool valueTaken = TakesExactly(*query, value);

    if (flags & VideoProcAmp_Flags_Auto) {
        if (!hasSwitch) return E_FAIL;
        // The value first: many drivers refuse it once the automatic mode is on.
        const bool valueWritten = valueTaken && Write(*device_, ids->value, value);
        const bool switchedOn = Write(*device_, ids->autoSwitch, 1);
        return valueWritten && switchedOn ? S_OK : E_FAIL;
    }

    if (!valueTaken) return E_FAIL;
    // The automatic mode off first, or the driver may refuse or override the value.
    if (hasSwitch && !Write(*device_, ids->autoSwitch, 0)) return E_FAIL;
    return Write(*device_, ids->value, value) ? S_OK : E_FAIL;
}

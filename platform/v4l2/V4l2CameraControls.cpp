#include "platform/v4l2/V4l2CameraControls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/CaptureTypes.h"

using PropertyControls = V4l2CameraControls::PropertyControls;

namespace {

// The settings dialog's numbers: slider positions, white-balance modes,
// backlight choices.
constexpr int32_t kSliderNormal = 32;
constexpr int32_t kSliderMax = 63;
constexpr int32_t kWhiteBalanceAuto = 0;
constexpr int32_t kWhiteBalanceIndoor = 1;
constexpr int32_t kWhiteBalanceOutdoor = 2;
constexpr int32_t kWhiteBalanceHold = 3;
constexpr int32_t kIndoorKelvin = 3200;   // incandescent light
constexpr int32_t kOutdoorKelvin = 5600;  // daylight
constexpr int32_t kBacklightOn = 0;
constexpr int32_t kBacklightOff = 1;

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

// The value of the control's range nearest `wanted`, on its step grid.
int32_t NearestOnGrid(const v4l2_queryctrl& query, double wanted) {
    const double lo = query.minimum;
    const double hi = query.maximum;
    const double step = query.step > 1 ? query.step : 1;
    const double clamped = std::clamp(wanted, lo, hi);
    double v = lo + std::round((clamped - lo) / step) * step;
    if (v > hi) v -= step;
    return static_cast<int32_t>(v);
}

// A slider position of the settings dialog on the control's range: 0 the
// minimum, 32 the default, 63 the maximum, linear in between; positions outside
// 0..63 count as the nearest end.
int32_t SliderValue(const v4l2_queryctrl& query, int32_t position) {
    const double p = std::clamp(position, 0, kSliderMax);
    const double lo = query.minimum;
    const double hi = query.maximum;
    const double normal = std::clamp(static_cast<double>(query.default_value), lo, hi);
    const double wanted = p <= kSliderNormal
                              ? lo + (normal - lo) * p / kSliderNormal
                              : normal + (hi - normal) * (p - kSliderNormal) / (kSliderMax - kSliderNormal);
    return NearestOnGrid(query, wanted);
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
    const bool hasValue = Query(*device_, ids->value).has_value();
    const bool hasSwitch = ids->autoSwitch != 0 && Query(*device_, ids->autoSwitch).has_value();
    // A camera with the automatic switch but no value control reports the switch
    // alone.
    if (!hasValue && !hasSwitch) return E_FAIL;
    if (hasValue && !Read(*device_, ids->value, current)) return E_FAIL;
    int32_t mode = VideoProcAmp_Flags_Manual;
    if (hasSwitch) {
        int32_t automatic = 0;
        // A switch that is there but cannot be read leaves the mode unknown: restoring a
        // guessed mode would change the camera.
        if (!Read(*device_, ids->autoSwitch, automatic)) return E_FAIL;
        if (automatic != 0) mode = VideoProcAmp_Flags_Auto;
    }
    *value = current;
    *flags = mode | kCameraOwnValue;
    return S_OK;
}

HRESULT V4l2CameraControls::Set(VideoProcAmpProperty property, int32_t value, int32_t flags) {
    const std::optional<PropertyControls> ids = ControlsOf(property);
    if (!ids || !EnsureOpen()) return E_FAIL;
    const std::optional<v4l2_queryctrl> query = Query(*device_, ids->value);
    const std::optional<v4l2_queryctrl> autoSwitch =
        ids->autoSwitch != 0 ? Query(*device_, ids->autoSwitch) : std::nullopt;
    if (!query && !autoSwitch) return E_FAIL;

    if (flags & kCameraOwnValue) return SetOwn(*ids, query ? &*query : nullptr, autoSwitch.has_value(), value, flags);

    // The settings dialog's numbers, with the meaning this driver gives them.
    switch (property) {
        case VideoProcAmp_WhiteBalance: {
            switch (value) {
                case kWhiteBalanceAuto: return autoSwitch && Write(*device_, ids->autoSwitch, 1) ? S_OK : E_FAIL;
                case kWhiteBalanceIndoor:
                case kWhiteBalanceOutdoor: {
                    if (!query) return E_FAIL;
                    const int32_t kelvin = value == kWhiteBalanceIndoor ? kIndoorKelvin : kOutdoorKelvin;
                    return WriteManual(*ids, *query, autoSwitch.has_value(), NearestOnGrid(*query, kelvin));
                }
                case kWhiteBalanceHold:
                    if (autoSwitch) return Write(*device_, ids->autoSwitch, 0) ? S_OK : E_FAIL;
                    return query ? S_OK : E_FAIL;  // no automatic mode: the value always holds
                default: return E_FAIL;
            }
        }
        case VideoProcAmp_BacklightCompensation: {
            if (!query) return E_FAIL;
            int32_t wanted = 0;
            if (value == kBacklightOn)
                wanted = query->default_value != 0 ? query->default_value : 1;
            else if (value != kBacklightOff)
                return E_FAIL;
            if (!TakesExactly(*query, wanted)) return E_FAIL;
            return WriteManual(*ids, *query, autoSwitch.has_value(), wanted);
        }
        default:
            if (!query) return E_FAIL;
            return WriteManual(*ids, *query, autoSwitch.has_value(), SliderValue(*query, value));
    }
}

HRESULT V4l2CameraControls::SetOwn(const PropertyControls& ids, const v4l2_queryctrl* query, bool hasSwitch,
                                   int32_t value, int32_t flags) {
    if (!query) {
        // The automatic switch alone: its state is all there is to put back (Get
        // reported 0 for the value there is not).
        if (value != 0) return E_FAIL;
        const bool on = (flags & VideoProcAmp_Flags_Auto) != 0;
        return Write(*device_, ids.autoSwitch, on ? 1 : 0) ? S_OK : E_FAIL;
    }
    const bool valueTaken = TakesExactly(*query, value);
    if (flags & VideoProcAmp_Flags_Auto) {
        if (!hasSwitch) return E_FAIL;
        // The value first: many drivers refuse it once the automatic mode is on.
        const bool valueWritten = valueTaken && Write(*device_, ids.value, value);
        const bool switchedOn = Write(*device_, ids.autoSwitch, 1);
        return valueWritten && switchedOn ? S_OK : E_FAIL;
    }
    if (!valueTaken) return E_FAIL;
    return WriteManual(ids, *query, hasSwitch, value);
}

HRESULT V4l2CameraControls::WriteManual(const PropertyControls& ids, const v4l2_queryctrl& query, bool hasSwitch,
                                        int32_t value) {
    if (!TakesExactly(query, value)) return E_FAIL;
    // The automatic mode off first, or the driver may refuse or override the
    // value.
    if (hasSwitch && !Write(*device_, ids.autoSwitch, 0)) return E_FAIL;
    return Write(*device_, ids.value, value) ? S_OK : E_FAIL;
}

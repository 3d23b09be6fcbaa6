// Camera picture properties as the V4L2 controls of the camera's device node. A property
// with an automatic mode (white balance, hue, gain) has a second control, its automatic
// switch; the others are always manual. The node is opened on first use and tried again
// on each call until it opens; while it cannot be, every Get and Set fails. Main thread
// only.
//
// The settings dialog's numbers get their meaning here, as a camera driver gives it:
//  - a slider (brightness, contrast, hue, saturation, sharpness, gamma, gain): position
//    0..63 onto the control's range, 0 the minimum, 32 the default, 63 the maximum,
//    linear in between and snapped to the step (outside 0..63: the nearest end);
//  - white balance: 0 "Auto" the automatic switch on; 1 "Indoor" manual at the
//    temperature nearest 3200 K; 2 "Outdoor" manual nearest 5600 K; 3 "Hold" the switch
//    off, the temperature as it is; any other number fails;
//  - backlight compensation: 0 "On" the control's default when that is not 0, else 1;
//    1 "Off" 0; any other number fails.
// Get reports the camera's own numbers with kCameraOwnValue added to the flags; a Set
// with that flag writes its value exactly, so a restore puts back what Get read.
#pragma once

#include <memory>
#include <string>

#include "platform/CameraControls.h"
#include "platform/v4l2/V4l2Device.h"

struct v4l2_queryctrl;

class V4l2CameraControls final : public CameraControls {
public:
    // `devicePath` is the camera's node, e.g. "/dev/video0".
    V4l2CameraControls(std::unique_ptr<V4l2Device> device, std::string devicePath);
    ~V4l2CameraControls() override;
    V4l2CameraControls(const V4l2CameraControls&) = delete;
    V4l2CameraControls& operator=(const V4l2CameraControls&) = delete;

    // The value and its mode, the flags with kCameraOwnValue. A camera with an automatic
    // white-balance switch but no temperature control reports 0 and the switch's mode.
    // S_OK; E_POINTER for a null output; E_FAIL when the node cannot be opened, the
    // camera lacks the property (or it is disabled) or a read fails.
    HRESULT Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) override;
    // Without kCameraOwnValue: the dialog's number with the meaning above (the flags'
    // mode is not looked at); nothing is written when the number means nothing here.
    // With kCameraOwnValue:
    // Manual (no VideoProcAmp_Flags_Auto): the automatic switch off, then the value.
    // Auto: the value, then the automatic switch on; the switch goes on even when the
    // value is refused (a camera restored to automatic mode stays usable), and the result
    // is then E_FAIL. Values go to the driver exactly as given: one outside the control's
    // range or off its step grid (which a driver would clamp) is E_FAIL and not written.
    // E_FAIL too when the camera lacks the property, has no automatic switch for Auto,
    // or refuses a write. A white balance with a switch but no temperature control gets
    // the switch alone.
    HRESULT Set(VideoProcAmpProperty property, int32_t value, int32_t flags) override;

    // The control holding a property's value and the one switching its automatic mode (0:
    // none).
    struct PropertyControls {
        uint32_t value = 0;
        uint32_t autoSwitch = 0;
    };

private:
    bool EnsureOpen();
    // `query`: the value control's description, null when the camera has none.
    HRESULT SetOwn(const PropertyControls& ids, const v4l2_queryctrl* query, bool hasSwitch, int32_t value,
                   int32_t flags);
    // The automatic mode off (when there is a switch), then `value`.
    HRESULT WriteManual(const PropertyControls& ids, const v4l2_queryctrl& query, bool hasSwitch, int32_t value);

    std::unique_ptr<V4l2Device> device_;
    std::string devicePath_;
    bool open_ = false;
};

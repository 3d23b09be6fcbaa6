// Camera picture properties as the V4L2 controls of the camera's device node. A property
// with an automatic mode (white balance, hue, gain) has a second control, its automatic
// switch; the others are always manual. The node is opened on first use and tried again
// on each call until it opens; while it cannot be, every Get and Set fails. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "platform/CameraControls.h"
#include "platform/v4l2/V4l2Device.h"

class V4l2CameraControls final : public CameraControls {
public:
    // `devicePath` is the camera's node, e.g. "/dev/video0".
    V4l2CameraControls(std::unique_ptr<V4l2Device> device, std::string devicePath);
    ~V4l2CameraControls() override;
    V4l2CameraControls(const V4l2CameraControls&) = delete;
    V4l2CameraControls& operator=(const V4l2CameraControls&) = delete;

    // S_OK; E_POINTER for a null output; E_FAIL when the node cannot be opened, the
    // camera lacks the property (or it is disabled) or a read fails.
    HRESULT Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) override;
    // Manual (no VideoProcAmp_Flags_Auto): the automatic switch off, then the value.
    // Auto: the value, then the automatic switch on; the switch goes on even when the
    // value is refused (a camera restored to automatic mode stays usable), and the result
    // is then E_FAIL. Values go to the driver exactly as given: one outside the control's
    // range or off its step grid (which a driver would clamp) is E_FAIL and not written.
    // E_FAIL too when the camera lacks the property, has no automatic switch for Auto,
    // or refuses a write.
    HRESULT Set(VideoProcAmpProperty property, int32_t value, int32_t flags) override;

private:
    bool EnsureOpen();

    std::unique_ptr<V4l2Device> device_;
    std::string devicePath_;
    bool open_ = false;
};

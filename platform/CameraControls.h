// A camera's picture properties: brightness, contrast and the others, each with a value
// and a manual/automatic flag. Main thread only. Values are passed through unscaled: what
// a number means is the camera driver's business (see kCameraOwnValue).
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

enum VideoProcAmpProperty : int32_t {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
};

enum VideoProcAmpFlags : int32_t {
    VideoProcAmp_Flags_Auto = 0x1,
    VideoProcAmp_Flags_Manual = 0x2,
};

// A flag of this project's beside the two above. A driver that gives the settings
// dialog's numbers a meaning of its own (a slider position 0..63 mapped onto the
// control's range, a white-balance mode onto a colour temperature) adds it to the flags
// that Get reports: that value is the camera's own number. A Set whose flags hold it
// writes the number as it stands (a restore); a Set without it takes the dialog's number.
inline constexpr int32_t kCameraOwnValue = 0x100;

class CameraControls {
public:
    virtual ~CameraControls() = default;
    // The property's current value and flags (VideoProcAmp_Flags_*). A failure when the
    // camera lacks the property; the outputs are then unchanged.
    virtual HRESULT Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) = 0;
    // Sets the property to `value` in manual mode, or to automatic mode when `flags`
    // holds VideoProcAmp_Flags_Auto. A failure when the camera lacks the property or
    // refuses (or would clamp) the value.
    virtual HRESULT Set(VideoProcAmpProperty property, int32_t value, int32_t flags) = 0;
};

// A camera's picture properties: brightness, contrast and the others, each with a value
// and a manual/automatic flag. Main thread only; values are the camera's own numbers,
// passed through unscaled.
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

// The GStreamer elements that turn a camera's chosen mode into the capture target: a caps
// filter asking the camera for the mode, then jpegdec, aspectratiocrop, videoscale and
// videorate as the conversion needs them, and a caps filter of the target's size and
// rate (its pixel format is left to the colour converter after it). Main thread.
#pragma once

#include <vector>

#include "platform/gst/CameraMode.h"
#include "platform/gst/GstForward.h"

namespace GstConversionChain {

// The caps asking the camera for `mode`; the caller owns them.
GstCaps* ModeCaps(const CameraMode& mode);

// New elements (floating references) in the order they are linked; empty when one of
// them cannot be made (the others are released).
std::vector<GstElement*> Make(const CaptureConversion& conversion);

}  // namespace GstConversionChain

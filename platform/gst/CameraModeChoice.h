// Which of a camera's modes the capture graph asks for when the camera cannot send the
// target picture itself, and what it takes to turn that mode into the target. Pure.
#pragma once

#include <optional>
#include <vector>

#include "platform/gst/CameraMode.h"

// Each rule decides only among the modes the rules before it left equal:
//  (a) at least the target's rate (none: the fastest modes, whose frames are repeated);
//  (b) raw before motion JPEG;
//  (c) at least the target's size (none: the largest modes, scaled up);
//  (d) the target's shape before others;
//  (e) the smallest area;
//  (f) the lowest rate.
// Of modes still equal, the first listed. Nothing when `modes` is empty.
std::optional<CaptureConversion> ChooseConversion(const std::vector<CameraMode>& modes, const CaptureTarget& target);

// The conversion of `mode` into `target` (no choice made).
CaptureConversion ConversionOf(const CameraMode& mode, const CaptureTarget& target);

// The picture controls a camera's V4L2 node offers, with the camera's own range and
// default, for listing cameras. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/v4l2/V4l2Device.h"

struct V4l2ControlRange {
    std::string name;  // "brightness", "white balance", "white balance automatic", ...
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t defaultValue = 0;
};

// The controls of the node at `path` that the saver sets, in the settings dialog's order
// (absent and disabled ones left out); empty when the node cannot be opened. The node is
// closed again before this returns.
std::vector<V4l2ControlRange> PictureControlRanges(V4l2Device& device, const std::string& path);

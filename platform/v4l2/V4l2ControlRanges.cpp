/*
 * Opens the node, queries a fixed list of controls in order, and closes it again. Only
 * descriptions are read, so the camera's settings stay as they are.
 */
#include "platform/v4l2/V4l2ControlRanges.h"

#include <linux/videodev2.h>

std::vector<V4l2ControlRange> PictureControlRanges(V4l2Device& device, const std::string& path) {
    struct Named {
        const char* name;
        uint32_t id;
    };
    static constexpr Named kControls[] = {
        {"brightness", V4L2_CID_BRIGHTNESS},
        {"contrast", V4L2_CID_CONTRAST},
        {"hue", V4L2_CID_HUE},
        {"hue automatic", V4L2_CID_HUE_AUTO},
        {"saturation", V4L2_CID_SATURATION},
        {"sharpness", V4L2_CID_SHARPNESS},
        {"white balance", V4L2_CID_WHITE_BALANCE_TEMPERATURE},
        {"white balance automatic", V4L2_CID_AUTO_WHITE_BALANCE},
        {"backlight compensation", V4L2_CID_BACKLIGHT_COMPENSATION},
    };
    std::vector<V4l2ControlRange> ranges;
    // An empty result therefore means either a node that did not open or a camera with none of
    // these controls.
    if (device.Open(path) != 0) return ranges;
    for (const Named& control : kControls) {
        v4l2_queryctrl query{};
        query.id = control.id;
        // A control the camera lacks makes the query fail; it is skipped and the rest are still
        // asked.
        if (device.Ioctl(VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED)) continue;
        ranges.push_back({control.name, query.minimum, query.maximum, query.default_value});
    }
    device.Close();
    return ranges;
}

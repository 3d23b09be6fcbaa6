// Ties the plain numbers of V4l2ControlIds.h to the kernel's header: a kernel header that
// disagrees stops the build.
#include "platform/v4l2/V4l2ControlIds.h"

#include <linux/videodev2.h>

static_assert(v4l2ids::kBrightness == V4L2_CID_BRIGHTNESS);
static_assert(v4l2ids::kContrast == V4L2_CID_CONTRAST);
static_assert(v4l2ids::kSaturation == V4L2_CID_SATURATION);
static_assert(v4l2ids::kHue == V4L2_CID_HUE);
static_assert(v4l2ids::kAutoWhiteBalance == V4L2_CID_AUTO_WHITE_BALANCE);
static_assert(v4l2ids::kGamma == V4L2_CID_GAMMA);
static_assert(v4l2ids::kAutoGain == V4L2_CID_AUTOGAIN);
static_assert(v4l2ids::kGain == V4L2_CID_GAIN);
static_assert(v4l2ids::kHueAuto == V4L2_CID_HUE_AUTO);
static_assert(v4l2ids::kWhiteBalanceTemperature == V4L2_CID_WHITE_BALANCE_TEMPERATURE);
static_assert(v4l2ids::kSharpness == V4L2_CID_SHARPNESS);
static_assert(v4l2ids::kBacklightCompensation == V4L2_CID_BACKLIGHT_COMPENSATION);

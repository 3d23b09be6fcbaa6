// The kernel's numbers for the V4L2 controls this backend uses, for code
// that does not include the kernel's header (the fake device's users, the tests).
// V4l2ControlIds.cpp checks each against <linux/videodev2.h>.
#pragma once

#include <cstdint>

namespace v4l2ids {

inline constexpr uint32_t kBrightness = 0x00980900;
inline constexpr uint32_t kContrast = 0x00980901;
inline constexpr uint32_t kSaturation = 0x00980902;
inline constexpr uint32_t kHue = 0x00980903;
inline constexpr uint32_t kAutoWhiteBalance = 0x0098090c;
inline constexpr uint32_t kGamma = 0x00980910;
inline constexpr uint32_t kAutoGain = 0x00980912;
inline constexpr uint32_t kGain = 0x00980913;
inline constexpr uint32_t kHueAuto = 0x00980919;
inline constexpr uint32_t kWhiteBalanceTemperature = 0x0098091a;
inline constexpr uint32_t kSharpness = 0x0098091b;
inline constexpr uint32_t kBacklightCompensation = 0x0098091c;

}  // namespace v4l2ids

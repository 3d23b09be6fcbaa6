// The modes a camera's caps list, each list and range of a size or rate spelt out (a
// range gives the one value nearest the target that the choice would prefer), and why a
// camera whose caps list none cannot be used. Any thread, after GStreamer is initialised.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/CaptureTypes.h"
#include "platform/gst/CameraMode.h"
#include "platform/gst/GstForward.h"

struct CameraModeList {
    // The colour modes: raw video in a colour format, and motion JPEG; in caps order.
    std::vector<CameraMode> modes;
    // What else the caps hold.
    bool grey = false;   // 8-bit grey: an infrared camera
    bool depth = false;  // 16-bit grey: a depth camera
    bool bayer = false;  // raw Bayer
    bool other = false;  // anything else (compressed video, metadata, unknown formats)

    // Why a camera with no colour mode cannot be used: "infrared", "depth only",
    // "raw Bayer only" or "no colour video format".
    std::string UnusableReason() const;
};

// At most this many modes are spelt out of one camera's caps.
inline constexpr size_t kMaxCameraModes = 4096;

CameraModeList ModesOfCaps(const GstCaps* caps, const CaptureTarget& target);

// How a camera whose caps are `offered` gives the picture `request` asks for (raw video of
// the target's size and rate): exactly, when its caps can give the request; else through
// the conversion ChooseConversion picks; else not at all, for `reason`.
struct CapturePlan {
    std::optional<CaptureConversion> conversion;  // exact, or the conversion; none: unusable
    std::string reason;                           // why not, when unusable
};
// `offered` null, empty or ANY (a camera that tells nothing): exact, negotiation decides.
// A `request` that is no raw video type with a size and a frame rate: unusable.
CapturePlan PlanCapture(const GstCaps* offered, const MediaType& request);

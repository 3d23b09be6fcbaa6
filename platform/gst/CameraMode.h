// One way a camera can send its picture: format, size and frame rate, as its caps list
// them, and the conversion from a chosen mode to the picture the capture graph delivers.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

struct CameraMode {
    // GStreamer's raw format name ("YUY2", "NV12", ...) or "MJPG" for motion JPEG.
    std::string format;
    int width = 0;   // pixels
    int height = 0;  // pixels
    int fpsN = 0;    // frames per second as fpsN / fpsD
    int fpsD = 1;

    bool Jpeg() const { return format == "MJPG"; }
    bool operator==(const CameraMode&) const = default;
};

// The picture the capture graph delivers, whatever the camera sends.
struct CaptureTarget {
    int width = 320;
    int height = 240;
    int fpsN = 15;
    int fpsD = 1;
};

// How a camera mode becomes the target: decoded when it is motion JPEG, cropped about its
// centre to the target's shape when it has another, scaled when the size still differs,
// and frames dropped or repeated when the rate differs.
struct CaptureConversion {
    CameraMode mode;
    CaptureTarget target;
    // The camera gives the target itself: nothing to convert.
    bool exact = false;
    bool decode = false;
    bool crop = false;
    int cropWidth = 0;  // the picture after the crop (the mode's own size without one)
    int cropHeight = 0;
    bool scale = false;
    bool rate = false;

    // "jpegdec, crop 960x720, scale, rate": the steps taken, in order; "convert" when the
    // mode differs from the target in its pixel format only; "exact" when it is the
    // target.
    std::string Steps() const;
    // "1280x720 MJPG 30/1 -> 320x240 15/1 (jpegdec, crop 960x720, scale, rate)".
    std::string Describe() const;
};

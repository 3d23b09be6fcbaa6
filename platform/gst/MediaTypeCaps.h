// Conversions between the capture path's media types and GStreamer caps. Pure; any
// thread (after GStreamer is initialised).
#pragma once

#include <cstdint>

#include "platform/CaptureTypes.h"
#include "platform/gst/GstForward.h"

namespace MediaTypeCaps {

// Caps asking for the picture `type` describes: raw video in the format of its subtype
// (or, for an unknown subtype, of its biCompression FOURCC), biWidth x |biHeight|
// pixels, and the frame rate of AvgTimePerFrame (any rate when that is 0). Null when the
// type is no video type, has no size, or names a format GStreamer does not know. The
// caller owns the caps.
GstCaps* RequestCaps(const MediaType& type);

// The frame rate of `avgTimePerFrame` (units of 100 ns) as a fraction: a whole number of
// frames per second when the rate is within 1/100 of one (666666 gives 15/1), else
// 1000/1001 of one when the time is that rate's (333667 gives 30000/1001), else the
// simplest fraction with that time (1333333 gives 15/2). False for a time of 0 or less.
bool FrameRateOf(int64_t avgTimePerFrame, int* numerator, int* denominator);

// The time between frames (units of 100 ns, truncated) at `numerator`/`denominator`
// frames per second; 0 when the rate is 0 or undefined.
int64_t TimePerFrameOf(int numerator, int denominator);

// A VideoInfo media type describing the first raw format of `caps` (else their first
// format), each range or list fixed to one value. YUV types have a positive biHeight,
// RGB types from a camera a negative one (rows top-down). False when `caps` are null,
// empty or ANY.
bool DescribeCaps(const GstCaps* caps, MediaType* type);

// The type of the frames handed to the renderer: 24-bit RGB (B, G, R bytes), rows
// bottom-up (biHeight positive), each row padded to a multiple of 4 bytes.
MediaType Rgb24Type(int width, int height, int64_t avgTimePerFrame);

}  // namespace MediaTypeCaps

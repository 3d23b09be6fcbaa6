/*
 * Translates picture descriptions both ways between media types and GStreamer caps. RequestCaps
 * and DescribeCaps share the kFormats table, and fall back on FOURCC codes for formats outside it.
 * Frame rates pass through FrameRateOf and TimePerFrameOf, which are inverses only to within the
 * truncation to 100 ns units; hence the tolerance of 1 wherever the two are compared.
 */
#include "platform/gst/MediaTypeCaps.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

namespace MediaTypeCaps {
namespace {

struct FormatRow {
    MediaSubtype subtype;
    const char* gstFormat;
    uint16_t bitCount;
    uint32_t compression;
};

// The subtypes with a GStreamer counterpart. GStreamer's RGB15 is the same 16-bit word
// (x RRRRR GGGGG BBBBB, native order) as the platform's RGB555; BGR and BGRx are the
// byte orders of 24- and 32-bit RGB in memory.
constexpr FormatRow kFormats[] = {
    {MediaSubtype::YUY2, "YUY2", 16, kFourCCYUY2},
    {MediaSubtype::RGB24, "BGR", 24, BI_RGB},
    {MediaSubtype::RGB32, "BGRx", 32, BI_RGB},
    {MediaSubtype::RGB555, "RGB15", 16, BI_RGB},
};

const FormatRow* RowOfSubtype(MediaSubtype subtype) {
    for (const FormatRow& row : kFormats)
        if (row.subtype == subtype) return &row;
    return nullptr;
}

const FormatRow* RowOfFormat(const char* format) {
    if (!format) return nullptr;
    for (const FormatRow& row : kFormats)
        if (std::strcmp(row.gstFormat, format) == 0) return &row;
    return nullptr;
}

// Bytes per row, rounded up to a multiple of 4: 5 pixels of 3 bytes are 15, giving 16.
uint32_t Stride4(int width, int bytesPerPixel) { return (static_cast<uint32_t>(width) * bytesPerPixel + 3u) & ~3u; }

}  // namespace

bool FrameRateOf(int64_t avgTimePerFrame, int* numerator, int* denominator) {
    if (avgTimePerFrame <= 0) return false;
    const double fps = 10'000'000.0 / static_cast<double>(avgTimePerFrame);
    const double whole = std::round(fps);
    // The tolerance absorbs truncated times but keeps 1000/1001 rates apart: 333333 is 30.00003
    // and becomes 30/1, while 333667 is 29.97, 0.03 away from 30, and goes on to the next step.
    if (whole >= 1.0 && std::fabs(fps - whole) < 0.01) {
        *numerator = static_cast<int>(whole);
        *denominator = 1;
        return true;
    }
    // The video rates of 1000/1001 of a whole rate (29.97 is 30000/1001), as cameras
    // list them, when the time per frame is theirs to within its rounding.
    const double ntsc = std::round(fps * 1.001);
    if (ntsc >= 1.0 && ntsc < 1000.0) {
        const int num = static_cast<int>(ntsc) * 1000;
        if (std::llabs(TimePerFrameOf(num, 1001) - avgTimePerFrame) <= 1) {
            *numerator = num;
            *denominator = 1001;
            return true;
        }
    }
    // Else the simplest fraction whose time per frame is this one to within rounding.
    for (int den = 2; den <= 1000; ++den) {
        const double num = std::round(fps * den);
        if (num < 1.0 || num > 1e6) break;
        if (std::llabs(TimePerFrameOf(static_cast<int>(num), den) - avgTimePerFrame) <= 1) {
            *numerator = static_cast<int>(num);
            *denominator = den;
            return true;
        }
    }
    // The exact ratio in lowest terms: 100000000 (ten seconds a frame) has divisor 10000000 and
    // gives 1/10. Only the denominator can exceed an int, since the numerator is at most 10000000.
    const int64_t divisor = std::gcd(int64_t{10'000'000}, avgTimePerFrame);
    if (avgTimePerFrame / divisor > std::numeric_limits<int>::max()) return false;
    *numerator = static_cast<int>(10'000'000 / divisor);
    *denominator = static_cast<int>(avgTimePerFrame / divisor);
    return true;
}

// The product is 64-bit, so no int denominator can overflow it.
int64_t TimePerFrameOf(int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) return 0;
    return 10'000'000LL * denominator / numerator;
}

GstCaps* RequestCaps(const MediaType& type) {
    if (type.majortype != MediaMajorType::Video) return nullptr;
    if (type.formattype != MediaFormatType::VideoInfo && type.formattype != MediaFormatType::VideoInfo2)
        return nullptr;
    const VideoInfoHeader& v = type.video;
    const int width = v.biWidth;
    // Caps carry no row order, so the sign of biHeight is dropped here.
    const int height = std::abs(v.biHeight);
    if (width <= 0 || height <= 0) return nullptr;
    const char* format = nullptr;
    if (const FormatRow* row = RowOfSubtype(type.subtype)) {
        // A known subtype wins over biCompression. BI_RGB is no FOURCC, so an unknown subtype with
        // it names no format and the request fails.
        format = row->gstFormat;
    } else if (v.biCompression != BI_RGB) {
        const GstVideoFormat f = gst_video_format_from_fourcc(v.biCompression);
        if (f != GST_VIDEO_FORMAT_UNKNOWN) format = gst_video_format_to_string(f);
    }
    if (!format) return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, nullptr);
    int num = 0;
    int den = 0;
    if (FrameRateOf(v.AvgTimePerFrame, &num, &den))
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
    return caps;
}

bool DescribeCaps(const GstCaps* caps, MediaType* type) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return false;
    guint chosen = 0;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        if (gst_structure_has_name(gst_caps_get_structure(caps, i), "video/x-raw")) {
            chosen = i;
            break;
        }
    }
    GstCaps* one = gst_caps_copy_nth(caps, chosen);
    // Fixating consumes the reference it is given and returns the one to keep, so only the result
    // is released. The structure and its strings belong to it and must not be used after the unref
    // near the end.
    one = gst_caps_fixate(one);
    const GstStructure* s = gst_caps_get_structure(one, 0);

    MediaType t;
    t.majortype = MediaMajorType::Video;
    t.formattype = MediaFormatType::VideoInfo;
    int width = 0;
    int height = 0;
    int num = 0;
    int den = 1;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    if (gst_structure_get_fraction(s, "framerate", &num, &den)) t.video.AvgTimePerFrame = TimePerFrameOf(num, den);
    t.video.biWidth = width;
    t.video.biHeight = height;

    if (gst_structure_has_name(s, "video/x-raw")) {
        const char* format = gst_structure_get_string(s, "format");
        if (const FormatRow* row = RowOfFormat(format)) {
            t.subtype = row->subtype;
            t.video.biBitCount = row->bitCount;
            t.video.biCompression = row->compression;
            if (row->compression == BI_RGB) t.video.biHeight = -height;
            // Padded rows for RGB: 640x480 BGR is 1920 x 480 = 921600 bytes. YUY2 leaves 0, which
            // the video info below fills in.
            t.video.biSizeImage =
                row->compression == BI_RGB ? Stride4(width, row->bitCount / 8) * static_cast<uint32_t>(height) : 0;
        } else {
            const GstVideoFormat f = gst_video_format_from_string(format ? format : "");
            t.video.biCompression = gst_video_format_to_fourcc(f);
        }
        GstVideoInfo info;
        if (width > 0 && height > 0 && gst_video_info_from_caps(&info, one)) {
            if (t.video.biSizeImage == 0) t.video.biSizeImage = static_cast<uint32_t>(GST_VIDEO_INFO_SIZE(&info));
            // Average bits per pixel over all planes: I420 at 640x480 is 460800 bytes, x 8 /
            // 307200 = 12.
            if (t.video.biBitCount == 0)
                t.video.biBitCount = static_cast<uint16_t>(GST_VIDEO_INFO_SIZE(&info) * 8 /
                                                           (static_cast<gsize>(width) * static_cast<gsize>(height)));
        }
    } else if (gst_structure_has_name(s, "image/jpeg")) {
        t.video.biCompression = MakeFourCC('M', 'J', 'P', 'G');
        t.video.biBitCount = 24;
        // Compressed frames vary in length, so this is the size of the picture at 3 bytes a pixel,
        // not of a JPEG frame.
        t.video.biSizeImage = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3u;
    }
    t.lSampleSize = t.video.biSizeImage;
    gst_caps_unref(one);
    *type = t;
    return true;
}

// The height must be positive: its sign marks the rows as bottom-up, and the size is an unsigned
// product. A 5x2 picture takes 16 x 2 = 32 bytes.
MediaType Rgb24Type(int width, int height, int64_t avgTimePerFrame) {
    MediaType t;
    t.majortype = MediaMajorType::Video;
    t.subtype = MediaSubtype::RGB24;
    t.formattype = MediaFormatType::VideoInfo;
    t.video.AvgTimePerFrame = avgTimePerFrame;
    t.video.biWidth = width;
    t.video.biHeight = height;
    t.video.biBitCount = 24;
    t.video.biCompression = BI_RGB;
    t.video.biSizeImage = Stride4(width, 3) * static_cast<uint32_t>(height);
    t.lSampleSize = t.video.biSizeImage;
    return t;
}

}  // namespace MediaTypeCaps

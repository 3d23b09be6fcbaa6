/*
 * Turns the caps a camera offers into plain modes and, from these, into the plan for one capture.
 * PlanCapture derives request caps and a target from the media type; when the offer meets the
 * request or tells nothing, the plan is the target itself, otherwise ModesOfCaps expands the offer
 * and ChooseConversion picks a mode. Ranges are reduced to a value near the target while the list
 * is built, so a mode list serves only the target it was built for. A plan without a conversion
 * carries a reason.
 */
#include "platform/gst/CameraModes.h"

#include "platform/gst/CameraModeChoice.h"
#include "platform/gst/MediaTypeCaps.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The values of an integer field: itself, each of a list, or from a range the
// one nearest `wanted` (at least `wanted` when the range reaches it, on the
// range's step).
std::vector<int> IntsOf(const GValue* value, int wanted) {
    std::vector<int> out;
    // A missing field gives no values, so AddModes adds nothing for a structure that lacks a width
    // or a height.
    if (!value) return out;
    if (G_VALUE_HOLDS_INT(value)) {
        out.push_back(g_value_get_int(value));
    } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        const int lo = gst_value_get_int_range_min(value);
        const int hi = gst_value_get_int_range_max(value);
        // A step of at least 1 keeps the remainder below from dividing by zero.
        const int step = std::max(1, gst_value_get_int_range_step(value));
        int v = std::clamp(wanted, lo, hi);
        // Up to the next value on the step grid, or down when that leaves the
        // range.
        const int64_t off = (int64_t{v} - lo) % step;
        // The grid starts at lo: for 16 to 1920 in steps of 16 with 300 wanted, off is 284 % 16 =
        // 12 and v becomes 300 - 12 + 16 = 304. The sum is made in 64 bits because hi can be as
        // large as an int holds.
        if (off != 0)
            v = (int64_t{v} - off + step <= hi) ? static_cast<int>(v - off + step) : static_cast<int>(v - off);
        out.push_back(v);
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        // An element may itself be a range, so each goes through the whole function again.
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            std::vector<int> more = IntsOf(gst_value_list_get_value(value, i), wanted);
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

struct Rate {
    int n;
    int d;
};

// True when n/d is at least tn/td; holds for positive denominators only.
bool AtLeast(int n, int d, int tn, int td) { return int64_t{n} * td >= int64_t{tn} * d; }

// The rates of a framerate field: itself, each of a list, or from a range the
// target's rate when it lies inside, else the range's end nearest it. A missing
// field: the target.
std::vector<Rate> RatesOf(const GValue* value, const CaptureTarget& t) {
    std::vector<Rate> out;
    if (!value) {
        out.push_back({t.fpsN, t.fpsD});
    } else if (GST_VALUE_HOLDS_FRACTION(value)) {
        out.push_back({gst_value_get_fraction_numerator(value), gst_value_get_fraction_denominator(value)});
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        const GValue* lo = gst_value_get_fraction_range_min(value);
        const GValue* hi = gst_value_get_fraction_range_max(value);
        const Rate low{gst_value_get_fraction_numerator(lo), gst_value_get_fraction_denominator(lo)};
        const Rate high{gst_value_get_fraction_numerator(hi), gst_value_get_fraction_denominator(hi)};
        // With a target of 15/1, a range of 1/1 to 10/1 gives 10/1, one of 20/1 to 60/1 gives
        // 20/1, and one of 0/1 to 30/1 gives 15/1 itself.
        if (!AtLeast(high.n, high.d, t.fpsN, t.fpsD))
            out.push_back(high);
        else if (AtLeast(low.n, low.d, t.fpsN, t.fpsD))
            out.push_back(low);
        else
            out.push_back({t.fpsN, t.fpsD});
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            std::vector<Rate> more = RatesOf(gst_value_list_get_value(value, i), t);
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

// Reads one string or a list of them. A missing field gives none, so raw video without a format
// adds no mode and sets no flag in ModesOfCaps.
std::vector<std::string> StringsOf(const GValue* value) {
    std::vector<std::string> out;
    if (!value) return out;
    if (G_VALUE_HOLDS_STRING(value)) {
        if (const char* s = g_value_get_string(value)) out.emplace_back(s);
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            std::vector<std::string> more = StringsOf(gst_value_list_get_value(value, i));
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

// Colour raw formats that the converter reads.
bool ColourFormat(GstVideoFormat format) {
    // A name GStreamer does not know arrives as UNKNOWN; refused here, it ends up as `other` in
    // ModesOfCaps.
    if (format == GST_VIDEO_FORMAT_UNKNOWN || format == GST_VIDEO_FORMAT_ENCODED) return false;
    const GstVideoFormatInfo* info = gst_video_format_get_info(format);
    if (!info) return false;
    return (GST_VIDEO_FORMAT_INFO_IS_YUV(info) || GST_VIDEO_FORMAT_INFO_IS_RGB(info)) &&
           !GST_VIDEO_FORMAT_INFO_IS_GRAY(info);
}

// Adds each combination of the structure's widths, heights and rates, since caps fields vary
// independently: two widths, two heights and three rates make up to 12 modes.
void AddModes(CameraModeList& list, const std::string& format, const GstStructure* s, const CaptureTarget& t) {
    const std::vector<int> widths = IntsOf(gst_structure_get_value(s, "width"), t.width);
    const std::vector<int> heights = IntsOf(gst_structure_get_value(s, "height"), t.height);
    const std::vector<Rate> rates = RatesOf(gst_structure_get_value(s, "framerate"), t);
    for (int w : widths)
        for (int h : heights)
            for (const Rate& r : rates) {
                // Checked before each combination, so a full list ends this call and stops later
                // ones at their first combination. It also bounds the linear search for duplicates
                // below.
                if (list.modes.size() >= kMaxCameraModes) return;
                if (w <= 0 || h <= 0 || r.n <= 0 || r.d <= 0) continue;
                CameraMode mode{format, w, h, r.n, r.d};
                // Separate structures can reduce to the same mode, for instance two ranges that
                // both contain the target.
                if (std::find(list.modes.begin(), list.modes.end(), mode) == list.modes.end())
                    list.modes.push_back(std::move(mode));
            }
}

}  // namespace

std::string CameraModeList::UnusableReason() const {
    // The order matters when several flags are set: a camera with both 8-bit and 16-bit grey is
    // reported as infrared. PlanCapture asks only when no mode could be chosen.
    if (grey) return "infrared";
    if (depth) return "depth only";
    if (bayer) return "raw Bayer only";
    return "no colour video format";
}

CameraModeList ModesOfCaps(const GstCaps* caps, const CaptureTarget& target) {
    CameraModeList list;
    if (!caps || gst_caps_is_any(caps)) return list;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        if (gst_structure_has_name(s, "image/jpeg")) {
            // JPEG caps are given the format name that CameraMode::Jpeg tests for, which later
            // turns on decoding.
            AddModes(list, "MJPG", s, target);
        } else if (gst_structure_has_name(s, "video/x-bayer")) {
            list.bayer = true;
        } else if (gst_structure_has_name(s, "video/x-raw")) {
            // One structure can list several formats; each is judged by itself, so a grey one
            // beside a colour one sets its flag without hiding the colour modes.
            for (const std::string& name : StringsOf(gst_structure_get_value(s, "format"))) {
                const GstVideoFormat format = gst_video_format_from_string(name.c_str());
                if (ColourFormat(format))
                    AddModes(list, name, s, target);
                else if (format == GST_VIDEO_FORMAT_GRAY8)
                    list.grey = true;
                else if (format == GST_VIDEO_FORMAT_GRAY16_LE || format == GST_VIDEO_FORMAT_GRAY16_BE)
                    list.depth = true;
                else
                    list.other = true;
            }
        } else {
            list.other = true;
        }
    }
    return list;
}

namespace {

CapturePlan PlanCapture(const GstCaps* offered, const GstCaps* request, const CaptureTarget& target) {
    CapturePlan plan;
    // Missing, ANY and empty caps give nothing to choose from, so they are planned like a match
    // with the request.
    const bool tellsNothing = !offered || gst_caps_is_any(offered) || gst_caps_is_empty(offered);
    if (tellsNothing || (request && gst_caps_can_intersect(request, offered))) {
        CaptureConversion exact;
        exact.exact = true;
        exact.target = target;
        exact.mode = {"YUY2", target.width, target.height, target.fpsN, target.fpsD};
        // YUY2 stands unless the request's first structure names a single format; a list of
        // formats is not a string and leaves it as it is.
        if (request && gst_caps_get_size(request) > 0)
            if (const char* format = gst_structure_get_string(gst_caps_get_structure(request, 0), "format"))
                exact.mode.format = format;
        exact.cropWidth = target.width;
        exact.cropHeight = target.height;
        plan.conversion = exact;
        return plan;
    }
    // Tested after the match above, so a request without a usable rate can still be planned as
    // exact when the offer intersects it.
    if (target.fpsN <= 0 || target.fpsD <= 0 || target.width <= 0 || target.height <= 0) {
        plan.reason = "no picture size and frame rate to aim at";
        return plan;
    }
    const CameraModeList modes = ModesOfCaps(offered, target);
    plan.conversion = ChooseConversion(modes.modes, target);
    if (!plan.conversion) plan.reason = modes.UnusableReason();
    return plan;
}

}  // namespace

CapturePlan PlanCapture(const GstCaps* offered, const MediaType& type) {
    CapturePlan plan;
    // These caps are owned here and released once the plan is made; the plan keeps its own copy of
    // the format name.
    GstCaps* request = MediaTypeCaps::RequestCaps(type);
    if (!request) {
        plan.reason = "no raw video asked for";
        return plan;
    }
    CaptureTarget target;
    target.width = type.video.biWidth;
    // A bitmap height can be negative to mark top-down rows; only its size matters for the target.
    target.height = std::abs(type.video.biHeight);
    // A frame time that yields no rate becomes 0 frames per second, which the planning above turns
    // into a reason unless the offer already matches or tells nothing.
    if (!MediaTypeCaps::FrameRateOf(type.video.AvgTimePerFrame, &target.fpsN, &target.fpsD)) target.fpsN = 0;
    plan = PlanCapture(offered, request, target);
    gst_caps_unref(request);
    return plan;
}

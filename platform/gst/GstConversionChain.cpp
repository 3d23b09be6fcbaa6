/*
 * Builds the run of elements between a camera's source and the colour converter, in link order.
 * Make brackets the optional decode, crop, scale and rate steps with two caps filters, the first
 * fixed to the mode from ModeCaps and the last to the target. An element that could not be made
 * stays in the list as null until one check at the end.
 */
#include "platform/gst/GstConversionChain.h"

#include <gst/gst.h>

#include <string>

namespace GstConversionChain {
namespace {

// Takes over the caller's reference to caps: the property keeps its own, so the unref is due even
// when the element could not be made.
GstElement* CapsFilter(GstCaps* caps) {
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (filter) g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

}  // namespace

GstCaps* ModeCaps(const CameraMode& mode) {
    GstCaps* caps = mode.Jpeg()
                        ? gst_caps_new_empty_simple("image/jpeg")
                        : gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, mode.format.c_str(), nullptr);
    gst_caps_set_simple(caps, "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT, mode.height, "framerate",
                        GST_TYPE_FRACTION, mode.fpsN, mode.fpsD, nullptr);
    return caps;
}

std::vector<GstElement*> Make(const CaptureConversion& c) {
    std::vector<GstElement*> chain;
    chain.push_back(CapsFilter(ModeCaps(c.mode)));
    if (c.decode) chain.push_back(gst_element_factory_make("jpegdec", nullptr));
    // Cropping to the target's shape comes before scaling, so the picture is not stretched: for a
    // 640x480 target, a 1280x720 frame is cut to 960x720 first.
    if (c.crop) {
        GstElement* crop = gst_element_factory_make("aspectratiocrop", nullptr);
        if (crop)
            gst_util_set_object_arg(G_OBJECT(crop), "aspect-ratio",
                                    (std::to_string(c.target.width) + "/" + std::to_string(c.target.height)).c_str());
        chain.push_back(crop);
    }
    if (c.scale) chain.push_back(gst_element_factory_make("videoscale", nullptr));
    if (c.rate) chain.push_back(gst_element_factory_make("videorate", nullptr));
    chain.push_back(CapsFilter(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, c.target.width, "height",
                                                   G_TYPE_INT, c.target.height, "framerate", GST_TYPE_FRACTION,
                                                   c.target.fpsN, c.target.fpsD, nullptr)));
    for (GstElement* element : chain) {
        if (element) continue;
        // ref_sink turns the floating reference into an owned one, which the unref then drops.
        for (GstElement* made : chain)
            if (made) gst_object_unref(gst_object_ref_sink(made));
        return {};
    }
    return chain;
}

}  // namespace GstConversionChain

/*
 * Supplies a live test picture from a bin of two linked elements, a source and a caps filter, and
 * numbers its frames on the way out. A probe on the filter's output pad sees both events and
 * buffers: a caps event stores the frame layout in the probe's state, and later buffers are mapped
 * with that layout and stamped. The state is made for one bin and deleted with its probe, so bins
 * share no count.
 */
#include "platform/gst/VirtualCameraSource.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <mutex>

#include "capture/FrameNumberStamp.h"

namespace {

// The stamp is drawn by a YUY2 routine, so every structure here must keep that format.
constexpr const char* kCaps =
    "video/x-raw,format=YUY2,width=320,height=240,framerate=15/1,pixel-aspect-ratio=1/1;"
    "video/x-raw,format=YUY2,width=[64,1920],height=[16,1080],framerate=[1/1,60/1],pixel-aspect-ratio=1/1";

// What the stamping probe keeps between frames. The layout comes with the caps event and
// is read for every buffer; a pipeline restarted runs on another streaming thread, so
// both go through the mutex.
struct StampState {
    std::mutex mutex;
    GstVideoInfo info{};
    bool haveInfo = false;
    // Atomic because it advances outside the mutex; after 4294967295 it wraps to 0.
    std::atomic<uint32_t> nextNumber{0};
};

GstPadProbeReturn StampFrame(GstPad*, GstPadProbeInfo* probe, gpointer data) {
    auto* state = static_cast<StampState*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(probe) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(probe);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            GstVideoInfo info;
            const bool ok = gst_video_info_from_caps(&info, caps);
            std::lock_guard lock(state->mutex);
            // Caps that cannot be parsed clear the flag, so the previous layout is not applied to
            // buffers that follow them.
            state->haveInfo = ok;
            if (ok) state->info = info;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(probe);
    if (!buffer) return GST_PAD_PROBE_OK;
    GstVideoInfo info;
    {
        std::lock_guard lock(state->mutex);
        // Without a layout the buffer passes unstamped and uses up no number.
        if (!state->haveInfo) return GST_PAD_PROBE_OK;
        info = state->info;
    }
    const uint32_t number = state->nextNumber.fetch_add(1, std::memory_order_relaxed);
    // This call consumes the reference it is given and may return a copy, so the probe must hand
    // on the returned pointer; the old one may already be released.
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(probe) = buffer;
    GstVideoFrame frame;
    if (gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE)) {
        FrameNumberStamp::StampYuy2(static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                                    GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                                    GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), number);
        gst_video_frame_unmap(&frame);
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

GstCaps* VirtualCameraCaps() { return gst_caps_from_string(kCaps); }

GstElement* MakeVirtualCameraSource() {
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!source || !filter) {
        // New elements have floating references: sinking takes ownership, and the unref then frees
        // the element.
        if (source) gst_object_unref(gst_object_ref_sink(source));
        if (filter) gst_object_unref(gst_object_ref_sink(filter));
        return nullptr;
    }
    // A moving picture at the pace of the clock, as a camera gives it.
    g_object_set(source, "is-live", TRUE, "horizontal-speed", 2, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
    GstCaps* caps = VirtualCameraCaps();
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);

    GstElement* bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    gst_element_link(source, filter);
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        StampFrame, new StampState, [](gpointer data) { delete static_cast<StampState*>(data); });
    // The ghost pad keeps its own hold on its target, so the reference from the lookup can go
    // afterwards.
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    return bin;
}

#include "platform/gst/GstCapturePipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/gst/BoundedStop.h"
#include "platform/gst/GstConversionChain.h"
#include "platform/gst/GstMappedSample.h"
#include "platform/gst/MediaTypeCaps.h"

struct GstCapturePipeline::State {
    ~State() {
        if (streamCaps) gst_caps_unref(streamCaps);
    }

    // Main thread only.
    GstElement* pipeline = nullptr;
    bool playing = false;
    std::shared_ptr<VideoRendererFilter> renderer;

    // Shared with the streaming thread and the bus handler.
    mutable std::mutex mutex;
    std::condition_variable changed;
    VideoRendererFilter* target = nullptr;  // the renderer, once it took the type
    bool running = false;                   // between Run and Stop
    int inFlight = 0;                       // DoRenderSample calls under way
    GstCaps* streamCaps = nullptr;          // caps of the latest frame
    bool haveFormat = false;                // a frame's caps have been read
    int width = 0;                          // picture of streamCaps
    int height = 0;
    int fpsN = 0;
    int fpsD = 1;
    int connectedWidth = 0;   // picture the renderer was given
    int connectedHeight = 0;
    bool streamFits = false;  // the latest frame's picture is the one the renderer took
    bool ended = false;
    bool leftBehind = false;  // its pipeline did not stop in time; nothing is reported
    std::string lastError;
    // Set before any thread runs; called without the mutex held.
    std::function<void(const std::string&)> report;
};

namespace {

using State = GstCapturePipeline::State;

// The latest caps of the stream, read only when they change (rarely), so the streaming
// thread parses nothing per frame.
void NoteCaps(State& s, GstCaps* caps) {
    {
        std::lock_guard lock(s.mutex);
        if (caps == s.streamCaps) return;
    }
    GstVideoInfo info;
    const bool parsed = caps && gst_video_info_from_caps(&info, caps);
    std::lock_guard lock(s.mutex);
    gst_caps_replace(&s.streamCaps, caps);
    s.width = parsed ? GST_VIDEO_INFO_WIDTH(&info) : 0;
    s.height = parsed ? GST_VIDEO_INFO_HEIGHT(&info) : 0;
    s.fpsN = parsed ? GST_VIDEO_INFO_FPS_N(&info) : 0;
    s.fpsD = parsed ? GST_VIDEO_INFO_FPS_D(&info) : 1;
    s.streamFits = parsed && s.width == s.connectedWidth && s.height == s.connectedHeight;
    if (parsed && !s.haveFormat) {
        s.haveFormat = true;
        s.changed.notify_all();
    }
}

GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data) {
    State& s = *static_cast<State*>(data);
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 0);
    if (!sample) return GST_FLOW_OK;
    NoteCaps(s, gst_sample_get_caps(sample));
    VideoRendererFilter* renderer = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (s.running && s.target && s.streamFits) {
            renderer = s.target;
            ++s.inFlight;
        }
    }
    if (renderer) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            GstMappedSample frame(map.data, map.size);
            renderer->DoRenderSample(frame);
            gst_buffer_unmap(buffer, &map);
        }
        std::lock_guard lock(s.mutex);
        if (--s.inFlight == 0) s.changed.notify_all();
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Runs in the thread that posts each message; nobody reads the bus, so every message is
// dropped here (a handler that drops a message unrefs it) once errors and the end of the
// stream have been noted.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
    State& s = *static_cast<State*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* details = nullptr;
        gst_message_parse_error(message, &error, &details);
        std::string text = std::string(GST_MESSAGE_SRC_NAME(message)) + ": " + (error ? error->message : "error");
        if (details) text += std::string(" (") + details + ")";
        g_clear_error(&error);
        g_free(details);
        bool quiet = false;
        {
            std::lock_guard lock(s.mutex);
            quiet = s.leftBehind;
        }
        if (s.report && !quiet) s.report(text);
        std::lock_guard lock(s.mutex);
        s.lastError = std::move(text);
        s.ended = true;
        s.changed.notify_all();
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        std::lock_guard lock(s.mutex);
        s.ended = true;
        s.changed.notify_all();
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void NoteError(State& s, std::string text) {
    if (s.report) s.report(text);
    std::lock_guard lock(s.mutex);
    s.lastError = std::move(text);
}

// No new DoRenderSample starts once this returns, and none is under way.
void CloseGate(State& s) {
    std::unique_lock lock(s.mutex);
    s.running = false;
    s.changed.wait(lock, [&s] { return s.inFlight == 0; });
}

// Sets the pipeline to NULL, waiting at most kPipelineStopBound (the gate closed). True
// when it got there. Otherwise the pipeline is left behind with the state its callbacks
// use, the helper thread holding both, and `owner` goes on with a fresh state that keeps
// the report, the latest error and the end of the stream.
bool SetNull(std::shared_ptr<State>& owner) {
    State& s = *owner;
    if (!s.pipeline || SetStateNullWithin(s.pipeline, kPipelineStopBound, owner)) return true;
    auto fresh = std::make_shared<State>();
    fresh->report = s.report;
    {
        std::lock_guard lock(s.mutex);
        s.leftBehind = true;
        s.target = nullptr;
        fresh->lastError = s.lastError;
        fresh->ended = s.ended;
    }
    if (s.report)
        s.report("the camera's pipeline did not stop within " + std::to_string(kPipelineStopBound.count()) +
                 " ms; it is left behind");
    gst_object_unref(s.pipeline);
    s.pipeline = nullptr;
    s.playing = false;
    s.renderer.reset();
    owner = std::move(fresh);
    return false;
}

// Sets the pipeline to NULL and lets it go; nothing streams afterwards (into this
// object's renderer).
void Dismantle(std::shared_ptr<State>& owner) {
    CloseGate(*owner);
    if (owner->pipeline && SetNull(owner)) {
        State& s = *owner;
        GstBus* bus = gst_element_get_bus(s.pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(s.pipeline);
        s.pipeline = nullptr;
    }
    State& s = *owner;
    s.playing = false;
    s.renderer.reset();
    std::lock_guard lock(s.mutex);
    s.target = nullptr;
    gst_caps_replace(&s.streamCaps, nullptr);
}

GstElement* MakeCapsFilter(const GstCaps* caps) {
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (filter) g_object_set(filter, "caps", caps, nullptr);
    return filter;
}

// The chain after `source` in a new pipeline, with the bus handler and the sink's
// callbacks in place; null when an element is missing or a link fails.
GstElement* BuildPipeline(State& s, GstElement* source, const GstCaps* requested,
                          const CaptureConversion* conversion) {
    std::vector<GstElement*> chain{source};
    if (conversion) {
        const std::vector<GstElement*> steps = GstConversionChain::Make(*conversion);
        if (steps.empty()) {
            NoteError(s, "a GStreamer element of the camera's conversion (" + conversion->Steps() + ") is missing");
            return nullptr;
        }
        chain.insert(chain.end(), steps.begin(), steps.end());
    } else if (requested) {
        chain.push_back(MakeCapsFilter(requested));
    }
    GstCaps* bgr = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
    chain.push_back(gst_element_factory_make("videoconvert", nullptr));
    GstElement* flip = gst_element_factory_make("videoflip", nullptr);
    chain.push_back(flip);
    chain.push_back(MakeCapsFilter(bgr));
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    chain.push_back(sink);
    gst_caps_unref(bgr);

    GstElement* pipeline = gst_pipeline_new(nullptr);
    bool complete = true;
    for (GstElement* element : chain) {
        if (element)
            gst_bin_add(GST_BIN(pipeline), element);
        else
            complete = false;
    }
    if (!complete) {
        NoteError(s, "a GStreamer element of the capture graph is missing");
        gst_object_unref(pipeline);
        return nullptr;
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain[i], chain[i + 1])) {
            NoteError(s, std::string("cannot link ") + GST_ELEMENT_NAME(chain[i]) + " to " +
                             GST_ELEMENT_NAME(chain[i + 1]));
            gst_object_unref(pipeline);
            return nullptr;
        }
    }
    gst_util_set_object_arg(G_OBJECT(flip), "method", "vertical-flip");
    g_object_set(sink, "emit-signals", FALSE, "sync", FALSE, "max-buffers", 2u, "drop", FALSE, "enable-last-sample",
                 FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &s, nullptr);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, OnBusMessage, &s, nullptr);
    gst_object_unref(bus);
    return pipeline;
}

}  // namespace

GstCapturePipeline::GstCapturePipeline(std::function<void(const std::string&)> report)
    : state_(std::make_shared<State>()) {
    state_->report = std::move(report);
}

GstCapturePipeline::~GstCapturePipeline() { Release(); }

HRESULT GstCapturePipeline::Connect(GstElement* source, const GstCaps* requested, const CaptureConversion* conversion,
                                    std::shared_ptr<VideoRendererFilter> renderer, std::chrono::milliseconds timeout) {
    State& s = *state_;
    // A full reference of our own, whatever happens below.
    if (source) gst_object_ref_sink(source);
    struct SourceRef {
        GstElement* element;
        ~SourceRef() {
            if (element) gst_object_unref(element);
        }
    } sourceRef{source};
    if (s.pipeline) return VFW_E_WRONG_STATE;
    if (!renderer) return E_POINTER;
    if (!source) {
        NoteError(s, "the camera gave no source element");
        return VFW_E_CANNOT_CONNECT;
    }
    {
        std::lock_guard lock(s.mutex);
        s.running = false;
        s.target = nullptr;
        s.haveFormat = false;
        s.ended = false;
        s.connectedWidth = 0;
        s.connectedHeight = 0;
        s.streamFits = false;
        gst_caps_replace(&s.streamCaps, nullptr);
    }
    s.pipeline = BuildPipeline(s, source, requested, conversion);
    if (!s.pipeline) return VFW_E_CANNOT_CONNECT;

    // A live source negotiates only once it plays: the first frame brings the caps.
    s.playing = true;
    if (gst_element_set_state(s.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Dismantle(state_);
        return VFW_E_CANNOT_CONNECT;
    }
    int width = 0;
    int height = 0;
    int fpsN = 0;
    int fpsD = 1;
    bool negotiated = false;
    bool silent = false;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait_for(lock, timeout, [&s] { return s.haveFormat || s.ended; });
        negotiated = s.haveFormat && !s.ended;
        width = s.width;
        height = s.height;
        fpsN = s.fpsN;
        fpsD = s.fpsD;
        silent = !s.haveFormat && !s.ended;
        if (silent && s.lastError.empty()) s.lastError = "the camera gave no frame in time";
    }
    if (silent && s.report) s.report("the camera gave no frame in time");
    if (!negotiated) {
        Dismantle(state_);
        return VFW_E_CANNOT_CONNECT;
    }

    const MediaType type = MediaTypeCaps::Rgb24Type(width, height, MediaTypeCaps::TimePerFrameOf(fpsN, fpsD));
    HRESULT hr = renderer->CheckMediaType(type);
    if (hr == S_OK) {
        hr = renderer->SetMediaType(type);
    } else if (SUCCEEDED(hr)) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (FAILED(hr)) {
        Dismantle(state_);
        return hr;
    }
    s.renderer = std::move(renderer);
    std::lock_guard lock(s.mutex);
    s.target = s.renderer.get();
    s.connectedWidth = width;
    s.connectedHeight = height;
    s.streamFits = s.width == width && s.height == height;
    return S_OK;
}

HRESULT GstCapturePipeline::Run() {
    State& s = *state_;
    if (!s.pipeline || !s.renderer) return VFW_E_WRONG_STATE;
    if (!s.playing) {
        s.playing = true;
        if (gst_element_set_state(s.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            if (SetNull(state_)) s.playing = false;
            return E_FAIL;
        }
    }
    std::lock_guard lock(s.mutex);
    s.running = true;
    return S_OK;
}

HRESULT GstCapturePipeline::Stop() {
    CloseGate(*state_);
    if (state_->pipeline && state_->playing) SetNull(state_);
    state_->playing = false;
    return S_OK;
}

void GstCapturePipeline::Release() { Dismantle(state_); }

std::string GstCapturePipeline::LastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

bool GstCapturePipeline::Ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

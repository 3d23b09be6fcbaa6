/*
 * Joins a camera's pin to a renderer through one pipeline, created with the graph and shared with
 * each media control it hands out. Connect reads the source, the requested caps and the conversion
 * from the pin's filter when it is called, so a format has to be set before that. AddFilter and
 * AddRenderer only keep their arguments alive; Connect does not consult those lists.
 */
#include "platform/gst/GstFilterGraph.h"

#include "platform/gst/GstCaptureFilter.h"
#include "platform/gst/GstCapturePin.h"
#include "platform/gst/GstCapturePipeline.h"
#include "platform/gst/GstMediaControl.h"
#include "platform/gst/GstMediaEvent.h"

GstFilterGraph::GstFilterGraph(std::chrono::milliseconds connectTimeout,
                               std::function<void(const std::string&)> report)
    : connectTimeout_(connectTimeout), pipeline_(std::make_shared<GstCapturePipeline>(std::move(report))) {}

// Releases explicitly, because a media control may still share the pipeline. The filters and
// renderers are members, so they are still held while this runs.
GstFilterGraph::~GstFilterGraph() { pipeline_->Release(); }

HRESULT GstFilterGraph::AddFilter(std::shared_ptr<CaptureFilter> filter, const char*) {
    if (!filter) return E_POINTER;
    filters_.push_back(std::move(filter));
    return S_OK;
}

HRESULT GstFilterGraph::AddRenderer(std::shared_ptr<VideoRendererFilter> renderer, const char*) {
    if (!renderer) return E_POINTER;
    renderers_.push_back(std::move(renderer));
    return S_OK;
}

HRESULT GstFilterGraph::Connect(Pin* output, Pin* input) {
    if (!output || !input) return E_POINTER;
    // The casts turn away pins of another kind, and the checks pins without a filter or renderer,
    // before either is dereferenced.
    auto* capture = dynamic_cast<GstCapturePin*>(output);
    auto* rendererPin = dynamic_cast<RendererInputPin*>(input);
    if (!capture || !capture->Filter() || !rendererPin || !rendererPin->Renderer()) return E_INVALIDARG;
    const GstCaptureFilter& filter = *capture->Filter();
    return pipeline_->Connect(filter.CreateSource(), filter.RequestedCaps(), filter.Conversion(), rendererPin->Renderer(),
                              connectTimeout_);
}

HRESULT GstFilterGraph::QueryMediaControl(std::unique_ptr<MediaControl>* control) {
    if (!control) return E_POINTER;
    *control = std::make_unique<GstMediaControl>(pipeline_);
    return S_OK;
}

HRESULT GstFilterGraph::QueryMediaEvent(std::unique_ptr<MediaEvent>* events) {
    if (!events) return E_POINTER;
    *events = std::make_unique<GstMediaEvent>();
    return S_OK;
}

std::string GstFilterGraph::LastError() const { return pipeline_->LastError(); }

bool GstFilterGraph::StreamEnded() const { return pipeline_->Ended(); }

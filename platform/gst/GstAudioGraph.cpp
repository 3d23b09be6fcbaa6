/*
 * Makes one GstAudioPipeline at construction and passes it by shared_ptr to each control, event
 * and seeking object. These can therefore be asked for before RenderFile, and a later RenderFile
 * changes the file under the ones already given out.
 */
#include "platform/gst/GstAudioGraph.h"

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioControl.h"
#include "platform/gst/GstAudioEvents.h"
#include "platform/gst/GstAudioPipeline.h"
#include "platform/gst/GstAudioSeeking.h"

GstAudioGraph::GstAudioGraph(GstAudioOptions options)
    : pipeline_(std::make_shared<GstAudioPipeline>(std::move(options))) {}

HRESULT GstAudioGraph::RenderFile(const std::string& hostPath) { return pipeline_->Render(hostPath); }

HRESULT GstAudioGraph::QueryMediaControl(std::unique_ptr<AudioControl>* control) {
    if (!control) return E_POINTER;
    *control = std::make_unique<GstAudioControl>(pipeline_);
    return S_OK;
}

HRESULT GstAudioGraph::QueryMediaEvent(std::unique_ptr<AudioEvents>* events) {
    if (!events) return E_POINTER;
    *events = std::make_unique<GstAudioEvents>(pipeline_);
    return S_OK;
}

HRESULT GstAudioGraph::QueryMediaSeeking(std::unique_ptr<AudioSeeking>* seeking) {
    if (!seeking) return E_POINTER;
    *seeking = std::make_unique<GstAudioSeeking>(pipeline_);
    return S_OK;
}

// Valid only until the next RenderFile, which drops this playbin, or the pipeline's end.
GstElement* GstAudioGraph::PipelineForTest() const { return pipeline_->Element(); }

// A playback graph on GStreamer. It and the interfaces it hands out share one
// GstAudioPipeline, which lives until the last of them is released. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/AudioSystem.h"
#include "platform/gst/GstAudioOptions.h"
#include "platform/gst/GstForward.h"

class GstAudioPipeline;

class GstAudioGraph final : public AudioGraph {
public:
    explicit GstAudioGraph(GstAudioOptions options);

    // See GstAudioPipeline::Render. A second call drops the first file.
    HRESULT RenderFile(const std::string& hostPath) override;
    // These always succeed (E_POINTER for a null argument); on a graph without a file the
    // objects they give fail or do nothing.
    HRESULT QueryMediaControl(std::unique_ptr<AudioControl>* control) override;
    HRESULT QueryMediaEvent(std::unique_ptr<AudioEvents>* events) override;
    HRESULT QueryMediaSeeking(std::unique_ptr<AudioSeeking>* seeking) override;

    // For tests: the playbin of the rendered file (borrowed), null without one. Its
    // sink and volume elements are named GstAudioPipeline::kSinkName and kVolumeName.
    GstElement* PipelineForTest() const;

private:
    std::shared_ptr<GstAudioPipeline> pipeline_;
};

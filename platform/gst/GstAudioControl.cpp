/*
 * Turns run and stop into state changes of the shared GstAudioPipeline, and gives out a volume
 * object that works on the same pipeline.
 */
#include "platform/gst/GstAudioControl.h"

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioPipeline.h"
#include "platform/gst/GstAudioVolume.h"

HRESULT GstAudioControl::Run() { return pipeline_->Play(); }

HRESULT GstAudioControl::Stop() { return pipeline_->Pause(); }

HRESULT GstAudioControl::QueryBasicAudio(std::unique_ptr<BasicAudio>* audio) {
    if (!audio) return E_POINTER;
    *audio = std::make_unique<GstAudioVolume>(pipeline_);
    return S_OK;
}

// Run and stop of a playback graph. Stop pauses the playbin, so Run goes on from where
// it stopped. Main thread only.
#pragma once

#include <memory>

#include "platform/AudioSystem.h"

class GstAudioPipeline;

class GstAudioControl final : public AudioControl {
public:
    explicit GstAudioControl(std::shared_ptr<GstAudioPipeline> pipeline) : pipeline_(std::move(pipeline)) {}

    // VFW_E_WRONG_STATE without a file; E_FAIL when the playbin refuses.
    HRESULT Run() override;
    // S_OK, also without a file (nothing plays then).
    HRESULT Stop() override;
    // A GstAudioVolume of the same graph; always given (E_POINTER for a null argument).
    HRESULT QueryBasicAudio(std::unique_ptr<BasicAudio>* audio) override;

private:
    std::shared_ptr<GstAudioPipeline> pipeline_;
};

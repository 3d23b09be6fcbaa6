// The volume of a playback graph: hundredths of a decibel as the linear factor
// 10^(v / 2000) of the graph's volume element. Main thread only.
#pragma once

#include <memory>

#include "platform/AudioSystem.h"

class GstAudioPipeline;

class GstAudioVolume final : public BasicAudio {
public:
    explicit GstAudioVolume(std::shared_ptr<GstAudioPipeline> pipeline) : pipeline_(std::move(pipeline)) {}

    // The linear factor for a level in hundredths of a decibel, the level taken within
    // -10000..0 (so 1e-5 .. 1).
    static double LinearVolume(long hundredthsOfDecibel);

    // Levels outside -10000..0 are taken as the nearest end. VFW_E_WRONG_STATE without a
    // file.
    HRESULT put_Volume(long hundredthsOfDecibel) override;

private:
    std::shared_ptr<GstAudioPipeline> pipeline_;
};

// Seeking within a playback graph's file, in units of 100 ns. Main thread only.
#pragma once

#include <memory>

#include "platform/AudioSystem.h"

class GstAudioPipeline;

class GstAudioSeeking final : public AudioSeeking {
public:
    explicit GstAudioSeeking(std::shared_ptr<GstAudioPipeline> pipeline) : pipeline_(std::move(pipeline)) {}

    // 0 and the file's length, or kUnknownPosition when the playbin does not know it
    // (an MP3 without a length header). Without a file: the same two values and
    // VFW_E_WRONG_STATE.
    HRESULT GetAvailable(int64_t* earliest, int64_t* latest) override;
    // A flushing, accurate seek: playback goes on from `*current` at once, in whatever
    // state the graph is (also after the end of the file). A stop at or after the length
    // GetAvailable gave plays to the end of the file (that length may be an estimate). With NoPositioning for
    // `current` it goes on from where it stands; both NoPositioning: nothing to do, S_OK.
    // E_POINTER for a null position that is used, E_INVALIDARG for other positioning
    // flags or a negative, too large or reversed range, VFW_E_WRONG_STATE without a
    // file, E_FAIL when the playbin refuses.
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) override;

private:
    std::shared_ptr<GstAudioPipeline> pipeline_;
};

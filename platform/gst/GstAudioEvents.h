// The events of a playback graph, taken from its bus: the end of the file as
// EC_COMPLETE, an error as EC_ERRORABORT (param1: its HRESULT), a warning as EC_WARNING.
// Nothing is handed out that needs freeing. Main thread only.
#pragma once

#include <memory>

#include "platform/AudioSystem.h"

class GstAudioPipeline;

class GstAudioEvents final : public AudioEvents {
public:
    explicit GstAudioEvents(std::shared_ptr<GstAudioPipeline> pipeline) : pipeline_(std::move(pipeline)) {}

    // At most one event. A negative `timeoutMs` waits without limit. Without a file,
    // E_ABORT at once. E_POINTER for a null argument.
    HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) override;
    // S_OK: the parameters are plain values.
    HRESULT FreeEventParams(long code, intptr_t param1, intptr_t param2) override;

private:
    std::shared_ptr<GstAudioPipeline> pipeline_;
};

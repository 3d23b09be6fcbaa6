// The music's playback graphs on GStreamer: a playbin per file, audio only, with its own
// volume, polled on its bus. Main thread only. GStreamer is initialised when the first
// graph is made (the saver's music opens after its first frame, so a saver without a
// camera starts GStreamer only then); when it cannot be, CreateFilterGraph fails.
#pragma once

#include <memory>
#include <string>

#include "platform/AudioSystem.h"
#include "platform/gst/GstAudioOptions.h"

class GstAudioSystem final : public AudioSystem {
public:
    // The variable that names the sink element for the executable.
    static constexpr const char* kSinkVariable = "LUMO_BRIVANE_AUDIO_SINK";

    explicit GstAudioSystem(GstAudioOptions options = {});

    // The sink element named by $LUMO_BRIVANE_AUDIO_SINK, without surrounding blanks;
    // empty when it is unset or blank (the default sink).
    static std::string SinkFromEnvironment();

    // True when GStreamer could be initialised (initialising it on the first call).
    bool Initialized() const;

    // A new GstAudioGraph; E_FAIL without GStreamer.
    HRESULT CreateFilterGraph(std::unique_ptr<AudioGraph>* graph) override;

private:
    GstAudioOptions options_;
};

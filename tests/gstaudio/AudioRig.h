// A music graph on GStreamer with every interface the music player asks for, its sound
// going to a synchronised fakesink (or another sink), and the lines it reported.
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioSystem.h"
#include "platform/gst/GstAudioSystem.h"

class AudioRig {
public:
    explicit AudioRig(const std::string& sink = "fakesink");
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    // Makes the graph and its interfaces, then renders `path`; RenderFile's result.
    HRESULT Open(const std::string& path);
    // The playbin of the rendered file, null without one.
    GstElement* Pipeline() const;
    // Fetches events as the music player does, a 4 ms wait once per frame of about 49 ms,
    // until one comes or `limit` passes; its code, or 0 when none came.
    long PollEvent(std::chrono::milliseconds limit);
    // Releases the interfaces and the graph in the player's order.
    void Release();

    std::vector<std::string> reports;
    std::unique_ptr<GstAudioSystem> system;
    std::unique_ptr<AudioGraph> graph;
    std::unique_ptr<AudioControl> control;
    std::unique_ptr<AudioEvents> events;
    std::unique_ptr<AudioSeeking> seeking;
    std::unique_ptr<BasicAudio> volume;
};

// The state `element` is in once a change under way has completed (within 2 s).
GstState StateOf(GstElement* element);

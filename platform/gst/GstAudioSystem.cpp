/*
 * Makes playback graphs once GStreamer is initialised, giving each its own copy of the options.
 */
#include "platform/gst/GstAudioSystem.h"

#include <cstdlib>

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioGraph.h"
#include "platform/gst/GstInit.h"

GstAudioSystem::GstAudioSystem(GstAudioOptions options) : options_(std::move(options)) {}

bool GstAudioSystem::Initialized() const { return EnsureGstInitialized(); }

std::string GstAudioSystem::SinkFromEnvironment() {
    const char* value = std::getenv(kSinkVariable);
    if (!value) return {};
    const std::string text = value;
    constexpr const char* kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    // A non-blank character exists by now, so the second search succeeds: in "  fakesink " the
    // ends are 2 and 9, giving 8 characters.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

HRESULT GstAudioSystem::CreateFilterGraph(std::unique_ptr<AudioGraph>* graph) {
    if (!graph) return E_POINTER;
    // Cleared first, so a failure leaves the caller no old graph.
    graph->reset();
    if (!Initialized()) return E_FAIL;
    *graph = std::make_unique<GstAudioGraph>(options_);
    return S_OK;
}

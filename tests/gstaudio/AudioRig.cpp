/*
 * Builds the music graph the way the player does and drives it for the tests. Open must come
 * before PollEvent, which uses the events interface it fetches.
 */
#include "tests/gstaudio/AudioRig.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/gst/GstAudioGraph.h"

AudioRig::AudioRig(const std::string& sink) {
    GstAudioOptions options;
    options.sink = sink;
    // The callback captures this, so the rig must stay at its address.
    options.report = [this](const std::string& line) { reports.push_back(line); };
    system = std::make_unique<GstAudioSystem>(options);
}

HRESULT AudioRig::Open(const std::string& path) {
    EXPECT_EQ(system->CreateFilterGraph(&graph), S_OK);
    // EXPECT only records a failure and goes on, so a missing graph has to be caught here.
    if (!graph) return E_FAIL;
    EXPECT_EQ(graph->QueryMediaControl(&control), S_OK);
    EXPECT_EQ(graph->QueryMediaEvent(&events), S_OK);
    EXPECT_EQ(graph->QueryMediaSeeking(&seeking), S_OK);
    EXPECT_EQ(control->QueryBasicAudio(&volume), S_OK);
    return graph->RenderFile(path);
}

GstElement* AudioRig::Pipeline() const {
    return graph ? static_cast<GstAudioGraph*>(graph.get())->PipelineForTest() : nullptr;
}

long AudioRig::PollEvent(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        long code = 0;
        intptr_t param1 = 0;
        intptr_t param2 = 0;
        if (events->GetEvent(&code, &param1, &param2, 4) == S_OK) {
            EXPECT_EQ(events->FreeEventParams(code, param1, param2), S_OK);
            return code;
        }
        // With the 4 ms wait above, one round takes about 49 ms, so a limit of 5 s allows about
        // 100 tries and may be overrun by one round.
        std::this_thread::sleep_for(45ms);
    }
    return 0;
}

void AudioRig::Release() {
    // Stops playback before any interface goes away; after a failed Open control may be null.
    if (control) control->Stop();
    volume.reset();
    seeking.reset();
    control.reset();
    events.reset();
    graph.reset();
}

GstState StateOf(GstElement* element) {
    // Stays at this value if the query reports no state.
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(element, &state, nullptr, 2 * GST_SECOND);
    return state;
}

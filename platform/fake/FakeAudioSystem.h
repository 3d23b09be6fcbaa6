// A playback graph that answers as a test scripts it and records every call in order:
// each step's result, interfaces that are missing, the seekable range, events waiting
// to be fetched; the rendered path, the volume, whether it runs, the seeks and the
// polls. Nothing plays.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/AudioSystem.h"
#include "platform/fake/CallLog.h"

struct FakeAudioScript {
    HRESULT createGraphResult = S_OK;
    bool noControl = false;
    bool noEvents = false;
    bool noSeeking = false;
    bool noBasicAudio = false;
    HRESULT renderResult = S_OK;
    int64_t earliest = 0;
    int64_t latest = kUnknownPosition;  // like an MP3 without a length header
    std::deque<long> pendingEvents;     // fetched one per GetEvent

    // Record. `log` may point to a journal shared with other fakes.
    CallLog ownLog;
    CallLog* log = &ownLog;
    std::string renderedPath;
    long volume = 0;
    bool running = false;
    int polls = 0;
    std::vector<std::pair<int64_t, int64_t>> seeks;  // current, stop
    int objectsAlive = 0;
};

class FakeAudioSystem final : public AudioSystem {
public:
    FakeAudioScript script;

    HRESULT CreateFilterGraph(std::unique_ptr<AudioGraph>* graph) override;
};

#include "platform/fake/FakeAudioSystem.h"

namespace {

// Counts itself in the script while it lives, and says when it goes.
class Tracked {
public:
    Tracked(FakeAudioScript& script, std::string name) : script_(script), name_(std::move(name)) {
        ++script_.objectsAlive;
    }
    // The count drops before the entry is written, so an onAdd hook that hears the release already
    // finds this object missing from objectsAlive.
    ~Tracked() {
        --script_.objectsAlive;
        script_.log->Add("Release " + name_);
    }
    // A copy would be counted out at its end without having been counted in, which would spoil
    // objectsAlive.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

protected:
    FakeAudioScript& script_;

private:
    std::string name_;
};

class FakeBasicAudio final : public BasicAudio, Tracked {
public:
    explicit FakeBasicAudio(FakeAudioScript& script) : Tracked(script, "basicAudio") {}
    HRESULT put_Volume(long v) override {
        script_.log->Add("put_Volume " + std::to_string(v));
        script_.volume = v;
        return S_OK;
    }
};

class FakeAudioControl final : public AudioControl, Tracked {
public:
    explicit FakeAudioControl(FakeAudioScript& script) : Tracked(script, "control") {}
    HRESULT Run() override {
        script_.log->Add("Run");
        // A failed renderResult makes Run fail too, with plain E_FAIL instead of the scripted
        // code, and leaves `running` as it was.
        if (FAILED(script_.renderResult)) return E_FAIL;
        script_.running = true;
        return S_OK;
    }
    HRESULT Stop() override {
        script_.log->Add("Stop");
        script_.running = false;
        return S_OK;
    }
    HRESULT QueryBasicAudio(std::unique_ptr<BasicAudio>* audio) override {
        script_.log->Add("QueryBasicAudio");
        if (script_.noBasicAudio) return kNoInterface;
        *audio = std::make_unique<FakeBasicAudio>(script_);
        return S_OK;
    }

private:
    static constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002u);
};

class FakeAudioEvents final : public AudioEvents, Tracked {
public:
    explicit FakeAudioEvents(FakeAudioScript& script) : Tracked(script, "events") {}
    HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) override {
        // Polls that find nothing are counted too.
        ++script_.polls;
        script_.log->Add("GetEvent " + std::to_string(timeoutMs));
        // An empty queue answers at once: the timeout is written to the journal but not waited
        // for, and the outputs keep their old values.
        if (script_.pendingEvents.empty()) return E_ABORT;
        *code = script_.pendingEvents.front();
        // With two events queued, two calls succeed and the third gets E_ABORT.
        script_.pendingEvents.pop_front();
        *param1 = 0;
        *param2 = 0;
        return S_OK;
    }
    HRESULT FreeEventParams(long code, intptr_t, intptr_t) override {
        script_.log->Add("FreeEventParams " + std::to_string(code));
        return S_OK;
    }
};

class FakeAudioSeeking final : public AudioSeeking, Tracked {
public:
    explicit FakeAudioSeeking(FakeAudioScript& script) : Tracked(script, "seeking") {}
    HRESULT GetAvailable(int64_t* earliest, int64_t* latest) override {
        script_.log->Add("GetAvailable");
        if (FAILED(script_.renderResult)) return E_FAIL;
        *earliest = script_.earliest;
        *latest = script_.latest;
        return S_OK;
    }
    HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) override {
        // Both positions are read whatever the flags say, so neither pointer may be null.
        script_.log->Add("SetPositions " + std::to_string(*current) + " " + std::to_string(currentFlags) + " " +
                         std::to_string(*stop) + " " + std::to_string(stopFlags));
        script_.seeks.emplace_back(*current, *stop);
        return S_OK;
    }
};

class FakeAudioGraph final : public AudioGraph, Tracked {
public:
    explicit FakeAudioGraph(FakeAudioScript& script) : Tracked(script, "graph") {}
    HRESULT RenderFile(const std::string& hostPath) override {
        script_.log->Add("RenderFile " + hostPath);
        // The path is recorded before the result is known, so a test sees it even when rendering
        // is scripted to fail.
        script_.renderedPath = hostPath;
        return script_.renderResult;
    }
    HRESULT QueryMediaControl(std::unique_ptr<AudioControl>* control) override {
        script_.log->Add("QueryMediaControl");
        // The refusal leaves the caller's pointer untouched; the event and seeking queries below
        // do the same.
        if (script_.noControl) return E_FAIL;
        *control = std::make_unique<FakeAudioControl>(script_);
        return S_OK;
    }
    HRESULT QueryMediaEvent(std::unique_ptr<AudioEvents>* events) override {
        script_.log->Add("QueryMediaEvent");
        if (script_.noEvents) return E_FAIL;
        *events = std::make_unique<FakeAudioEvents>(script_);
        return S_OK;
    }
    HRESULT QueryMediaSeeking(std::unique_ptr<AudioSeeking>* seeking) override {
        script_.log->Add("QueryMediaSeeking");
        if (script_.noSeeking) return E_FAIL;
        *seeking = std::make_unique<FakeAudioSeeking>(script_);
        return S_OK;
    }
};

}  // namespace

HRESULT FakeAudioSystem::CreateFilterGraph(std::unique_ptr<AudioGraph>* graph) {
    script.log->Add("CreateFilterGraph");
    if (FAILED(script.createGraphResult)) return script.createGraphResult;
    *graph = std::make_unique<FakeAudioGraph>(script);
    return S_OK;
}

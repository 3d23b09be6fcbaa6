// The playback graph the background music needs: a graph built for one file, run and
// stop, its volume in hundredths of a decibel, its events fetched with a short wait, and
// seeking within the file.
//
// Threads: everything is called on the main thread; the graph plays on threads of its
// own. Ownership: objects handed out through unique_ptr belong to the caller; the
// interfaces of one graph share it, so the graph lives until the last of them is
// released. Every object must be released before the AudioSystem that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

// Event codes.
inline constexpr long EC_COMPLETE = 1;    // the file has played to its end
inline constexpr long EC_ERRORABORT = 3;  // playback stopped on an error
inline constexpr long EC_WARNING = 0x8000;  // something went wrong that did not stop playback

// Seeking flags.
inline constexpr uint32_t AM_SEEKING_NoPositioning = 0;
inline constexpr uint32_t AM_SEEKING_AbsolutePositioning = 1;

// A position that is not known (a file whose length its header does not tell).
inline constexpr int64_t kUnknownPosition = -1;

inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);

class BasicAudio {
public:
    virtual ~BasicAudio() = default;
    // The output level in hundredths of a decibel: 0 full, -10000 silent.
    virtual HRESULT put_Volume(long hundredthsOfDecibel) = 0;
};

class AudioControl {
public:
    virtual ~AudioControl() = default;
    // Plays (again) from where the graph stands.
    virtual HRESULT Run() = 0;
    // Stops playback; the graph stays built.
    virtual HRESULT Stop() = 0;
    // The graph's volume control.
    virtual HRESULT QueryBasicAudio(std::unique_ptr<BasicAudio>* audio) = 0;
};

class AudioEvents {
public:
    virtual ~AudioEvents() = default;
    // The next event of the graph, waiting at most `timeoutMs` milliseconds: S_OK with its
    // code (EC_*) and parameters, or E_ABORT when none came in time.
    virtual HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) = 0;
    // Frees what GetEvent handed out with the event.
    virtual HRESULT FreeEventParams(long code, intptr_t param1, intptr_t param2) = 0;
};

class AudioSeeking {
public:
    virtual ~AudioSeeking() = default;
    // The seekable range in 100-ns units; `*latest` is kUnknownPosition when the file's
    // length is not known.
    virtual HRESULT GetAvailable(int64_t* earliest, int64_t* latest) = 0;
    // Moves to `*current` (with AM_SEEKING_AbsolutePositioning) and plays until `*stop`
    // (kUnknownPosition or AM_SEEKING_NoPositioning: to the end of the file).
    virtual HRESULT SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop, uint32_t stopFlags) = 0;
};

class AudioGraph {
public:
    virtual ~AudioGraph() = default;
    // Builds the chain from the file `hostPath` (a path of this machine) to the audio
    // output. A failure when the file cannot be opened or holds no playable audio.
    virtual HRESULT RenderFile(const std::string& hostPath) = 0;
    virtual HRESULT QueryMediaControl(std::unique_ptr<AudioControl>* control) = 0;
    virtual HRESULT QueryMediaEvent(std::unique_ptr<AudioEvents>* events) = 0;
    virtual HRESULT QueryMediaSeeking(std::unique_ptr<AudioSeeking>* seeking) = 0;
};

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual HRESULT CreateFilterGraph(std::unique_ptr<AudioGraph>* graph) = 0;
};

// The background music: one file played in a loop over a playback graph. Open builds the
// graph and starts playback; Poll, once per drawn frame, notices the end of the file and
// seeks back to its start; Stop and Run bracket the power check; Close (or deletion)
// stops the graph and releases it. When something cannot be obtained the player stays
// silent and every later operation acts only on what exists. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/AudioSystem.h"
#include "platform/WinTypes.h"

class HostPath;

class MusicPlayer {
public:
    // How long Poll waits for an event, in milliseconds.
    static constexpr long kPollTimeoutMs = 4;

    // `audio` (may be null: silence) and `paths` (may be null: no file maps) must outlive
    // the player; `report` is told in one line why the music does not play (may be empty).
    MusicPlayer(AudioSystem* audio, const HostPath* paths, std::function<void(const std::string&)> report = {});
    // Closes the graph when it has a control.
    virtual ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Builds the graph for the file `path` (a path text of the scripts), reads its
    // seekable range and starts playback.
    void Open(const std::string& path);
    // The graph's volume in hundredths of a decibel (0 full, -10000 silent).
    void SetVolume(long hundredthsOfDecibel);
    // Takes at most one event, waiting up to kPollTimeoutMs; at the end of the file,
    // plays again from the earliest position.
    void Poll();
    // Stops the graph; it stays built.
    void Stop();
    // Runs the graph again.
    void Run();
    // Stops the graph and releases the seeking interface, the control, the events and
    // the graph, in that order.
    void Close();

    // Fields, in their declared order.
    int64_t earliestPosition = 0;
    int64_t latestPosition = 0;
    std::unique_ptr<AudioSeeking> seeking;
    std::string fileName;
    intptr_t lastParam2 = 0;
    intptr_t lastParam1 = 0;
    long lastEventCode = 0;
    std::unique_ptr<AudioGraph> graph;
    std::unique_ptr<AudioControl> control;
    std::unique_ptr<AudioEvents> events;
    // The path as the graph takes it: the host path of fileName.
    std::string hostFileName;

private:
    AudioSystem* audio_;
    const HostPath* paths_;
    std::function<void(const std::string&)> report_;
};

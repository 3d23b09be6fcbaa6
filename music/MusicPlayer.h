// Background music played in a loop. The engine owns the player once the saver window
// has handed it over.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;
    // Opens the music file named by `path` and starts playback.
    virtual HRESULT Open(const std::string& path) = 0;
    // Volume in hundredths of a decibel (0 full, -10000 silent).
    virtual void SetVolume(long hundredthsOfDecibel) = 0;
    // Looks for the end of the music and starts it over; called once per drawn frame.
    virtual void Poll() = 0;
};

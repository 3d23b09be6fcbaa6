// Makes the background-music player for the saver start-up.
#pragma once

#include <memory>

class MusicPlayer;

class MusicPlayerFactory {
public:
    virtual ~MusicPlayerFactory() = default;
    // A new player, or null when this build has no way to play music.
    virtual std::unique_ptr<MusicPlayer> CreateMusicPlayer() = 0;
};

// Makes the background-music player at the saver's start: a MusicPlayer on the audio
// system, or none when there is no audio system (the storyboard stays silent). Main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "music/MusicPlayer.h"

class MusicPlayerFactory {
public:
    // `audio` (may be null) and `paths` must outlive the factory and its players.
    MusicPlayerFactory(AudioSystem* audio, const HostPath* paths, std::function<void(const std::string&)> report = {})
        : audio_(audio), paths_(paths), report_(std::move(report)) {}

    // A new player, or null without an audio system (said through the report).
    std::unique_ptr<MusicPlayer> CreateMusicPlayer() {
        ++created;
        if (!audio_) {
            if (report_) report_("no music: this program plays none");
            return nullptr;
        }
        auto player = std::make_unique<MusicPlayer>(audio_, paths_, report_);
        lastPlayer = player.get();
        return player;
    }

    // Players made so far, and the last one (owned by whoever took it).
    int created = 0;
    MusicPlayer* lastPlayer = nullptr;

private:
    AudioSystem* audio_;
    const HostPath* paths_;
    std::function<void(const std::string&)> report_;
};

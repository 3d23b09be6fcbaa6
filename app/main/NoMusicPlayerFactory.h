// Music until the saver has a music player: none.
#pragma once

#include <cstdio>
#include <memory>

#include "app/MusicPlayerFactory.h"
#include "music/MusicPlayer.h"

// Answers every request for a player with null, so the caller has to go on without one; when
// verbose, each request also prints a line.
class NoMusicPlayerFactory final : public MusicPlayerFactory {
public:
    explicit NoMusicPlayerFactory(bool verbose) : verbose_(verbose) {}
    std::unique_ptr<MusicPlayer> CreateMusicPlayer() override {
        if (verbose_) std::fprintf(stderr, "lumo-brivane: no music: this build has no music player\n");
        return nullptr;
    }

private:
    bool verbose_;
};

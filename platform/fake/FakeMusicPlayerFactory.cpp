/*
 * The caller owns the player; the bare pointer kept in lastPlayer is valid only until that player
 * is deleted.
 */
#include "platform/fake/FakeMusicPlayerFactory.h"

std::unique_ptr<MusicPlayer> FakeMusicPlayerFactory::CreateMusicPlayer() {
    if (log_) log_->Add(available ? "CreateMusicPlayer" : "CreateMusicPlayer none");
    if (!available) return nullptr;
    auto player = std::make_unique<FakeMusicPlayer>(log_);
    lastPlayer = player.get();
    ++created;
    return player;
}

// Music player factory for tests: makes FakeMusicPlayers, or none when told so.
#pragma once

#include <memory>

#include "app/MusicPlayerFactory.h"
#include "platform/fake/CallLog.h"
#include "platform/fake/FakeMusicPlayer.h"

class FakeMusicPlayerFactory final : public MusicPlayerFactory {
public:
    explicit FakeMusicPlayerFactory(CallLog* log = nullptr) : log_(log) {}
    std::unique_ptr<MusicPlayer> CreateMusicPlayer() override;

    bool available = true;
    // The last player made (owned by whoever took it).
    FakeMusicPlayer* lastPlayer = nullptr;
    int created = 0;

private:
    CallLog* log_;
};

// Music player for tests: remembers what it was asked and reports its deletion.
#pragma once

#include <functional>
#include <string>

#include "music/MusicPlayer.h"
#include "platform/fake/CallLog.h"

class FakeMusicPlayer final : public MusicPlayer {
public:
    explicit FakeMusicPlayer(CallLog* log = nullptr) : log_(log) {}
    ~FakeMusicPlayer() override;
    HRESULT Open(const std::string& path) override;
    void SetVolume(long hundredthsOfDecibel) override;
    void Poll() override;

    std::string path;
    long volume = 0;
    bool playing = false;
    int polls = 0;
    // Runs in the destructor (a test can look at the world at that moment).
    std::function<void()> onDelete;

private:
    CallLog* log_;
};

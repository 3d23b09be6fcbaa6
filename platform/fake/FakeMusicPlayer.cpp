/*
 * Keeps the last path and volume for a test to read and logs its calls when given a log, except
 * Poll, which is only counted. Opening succeeds whatever the path.
 */
#include "platform/fake/FakeMusicPlayer.h"

FakeMusicPlayer::~FakeMusicPlayer() {
    if (log_) log_->Add("MusicPlayer deleted");
    if (onDelete) onDelete();
}

HRESULT FakeMusicPlayer::Open(const std::string& p) {
    if (log_) log_->Add("MusicPlayer Open " + p);
    path = p;
    playing = true;
    return S_OK;
}

void FakeMusicPlayer::SetVolume(long hundredthsOfDecibel) {
    if (log_) log_->Add("MusicPlayer SetVolume " + std::to_string(hundredthsOfDecibel));
    volume = hundredthsOfDecibel;
}

void FakeMusicPlayer::Poll() { ++polls; }

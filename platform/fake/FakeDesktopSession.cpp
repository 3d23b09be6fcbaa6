/*
 * Each request is recorded before a refusal is decided, so a refused call still shows in the
 * record but changes neither the inhibitor nor the lock state. TakeScreen leaves a mark that
 * TakeScreenTaken reads and clears.
 */
#include "platform/fake/FakeDesktopSession.h"

bool FakeDesktopSession::Inhibit() {
    calls.push_back("inhibit");
    if (refuse) return false;
    inhibited = true;
    return true;
}

void FakeDesktopSession::Uninhibit() {
    calls.push_back("uninhibit");
    inhibited = false;
}

bool FakeDesktopSession::Blank() {
    calls.push_back("blank");
    if (refuse) return false;
    locked = true;
    return true;
}

bool FakeDesktopSession::Lock() {
    calls.push_back("lock");
    if (refuse) return false;
    if (confirms) locked = true;
    return true;
}

void FakeDesktopSession::TakeScreen() {
    locked = true;
    taken_ = true;
}

bool FakeDesktopSession::TakeScreenTaken() {
    const bool taken = taken_;
    taken_ = false;
    return taken;
}

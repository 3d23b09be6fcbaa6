// A desktop's blank and lock that keeps state: an inhibitor taken and released, a blank
// or a lock asked for makes the screen locked; records each call in order ("inhibit",
// "uninhibit", "blank", "lock") and can be made to refuse them or to have the screen
// taken.
#pragma once

#include <string>
#include <vector>

#include "platform/DesktopSession.h"

class FakeDesktopSession final : public DesktopSession {
public:
    explicit FakeDesktopSession(DesktopKind kind = DesktopKind::Gnome) : kind_(kind) {}

    DesktopKind Kind() const override { return kind_; }
    std::string Name() const override { return "the fake desktop"; }
    DesktopLockSettings LockSettings() override { return settings; }
    bool Inhibit() override;
    void Uninhibit() override;
    bool Blank() override;
    bool Lock() override;
    std::optional<bool> Locked() override { return locked; }
    int EventDescriptor() const override { return -1; }
    bool TakeScreenTaken() override;
    const std::string& Error() const override { return error_; }

    // The screen taken by the desktop (its blank or lock came): TakeScreenTaken says so once.
    void TakeScreen();

    DesktopLockSettings settings;
    // What Locked answers; a blank or lock that succeeds sets it.
    std::optional<bool> locked = false;
    bool inhibited = false;
    // Calls that fail.
    bool refuse = false;
    // False: a lock is taken but never shows in Locked (a locker that reports nothing).
    bool confirms = true;
    std::vector<std::string> calls;

private:
    DesktopKind kind_;
    bool taken_ = false;
    std::string error_ = "refused";
};

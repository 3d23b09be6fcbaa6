// The desktop's blank and lock over D-Bus. Which desktop it is, is found once, at
// construction, by the names on the session bus:
// - GNOME: org.gnome.Shell.ScreenShield (org.gnome.ScreenSaver at /org/gnome/ScreenSaver:
//   GetActive, SetActive, Lock, ActiveChanged); the idle inhibitor is the session
//   manager's (org.gnome.SessionManager Inhibit with flag 8, "idle"); settings from
//   GSettings (idle-delay, lock-enabled, lock-delay);
// - KDE: org.kde.screensaver (org.freedesktop.ScreenSaver at /ScreenSaver: Inhibit,
//   UnInhibit, GetActive, SetActive, Lock, ActiveChanged); settings from
//   $XDG_CONFIG_HOME/kscreenlockerrc;
// - elsewhere: logind's session of this process on the system bus (Lock, its Lock
//   signal and LockedHint); nothing to inhibit or blank.
// Only the buses at $DBUS_SESSION_BUS_ADDRESS and the system bus are used; nothing is
// launched or activated. Every call waits at most kCallLimitMs.
//
// With `watchScreen`, a thread of its own hears the desktop's ActiveChanged(true) and
// logind's Lock and LockedHint for the session, and makes EventDescriptor readable.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/DesktopSession.h"

class DesktopSessionBus final : public DesktopSession {
public:
    struct Options {
        // Hear the desktop's blank and lock (the idle watcher); a saver copy only asks.
        bool watchScreen = false;
    };

    // The application id and the reason the inhibitor is taken with.
    static constexpr const char* kApplication = "lumo-brivane";
    static constexpr const char* kReason = "showing the screen saver";

    explicit DesktopSessionBus(const Options& options);
    ~DesktopSessionBus() override;
    DesktopSessionBus(const DesktopSessionBus&) = delete;
    DesktopSessionBus& operator=(const DesktopSessionBus&) = delete;

    DesktopKind Kind() const override;
    std::string Name() const override;
    DesktopLockSettings LockSettings() override;
    bool Inhibit() override;
    void Uninhibit() override;
    bool Blank() override;
    bool Lock() override;
    std::optional<bool> Locked() override;
    int EventDescriptor() const override;
    bool TakeScreenTaken() override;
    const std::string& Error() const override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

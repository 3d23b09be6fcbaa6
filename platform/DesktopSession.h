// The desktop's own blank and lock as the idle watcher and the saver deal with them: on
// GNOME its shell's screen shield, on KDE its screen locker, elsewhere logind's session
// lock (which xss-lock and swayidle hand to the user's locker). The show keeps the
// desktop's blank off while it runs (an idle inhibitor), hands the screen back to it when
// its time is over, and locks where the desktop would have locked by then.
//
// Every call to a desktop service waits at most kCallLimitMs for its answer; a service
// that does not answer in time counts as absent for that call. Main thread only, unless
// an operation says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Which desktop blanks and locks the screen on its own.
enum class DesktopKind {
    Gnome,  // GNOME Shell's screen shield (org.gnome.Shell.ScreenShield)
    Kde,    // KDE's screen locker, serving org.freedesktop.ScreenSaver
    Other,  // no blank of the desktop's own: logind's session lock only
};

// The desktop's own settings for its blank and lock, as far as they could be read; a
// value that could not be read, or one out of range, is the desktop's default.
struct DesktopLockSettings {
    // Seconds of idle time before the desktop blanks; 0: never (GNOME's idle-delay; KDE's
    // Timeout, in minutes there).
    int32_t idleDelaySeconds = 0;
    // Whether the blank locks (GNOME's lock-enabled; KDE's Autolock).
    bool lockEnabled = false;
    // Seconds between the blank and the lock (GNOME's lock-delay; 0 on KDE).
    int32_t lockDelaySeconds = 0;
};

class DesktopSession {
public:
    // The longest wait for any one answer of a desktop service, in milliseconds.
    static constexpr int32_t kCallLimitMs = 2000;

    virtual ~DesktopSession() = default;

    virtual DesktopKind Kind() const = 0;
    // What blanks and locks here, for messages ("GNOME Shell's screen shield").
    virtual std::string Name() const = 0;
    // The desktop's blank and lock settings (read afresh on each call).
    virtual DesktopLockSettings LockSettings() = 0;

    // Takes the session's idle inhibitor, so that the desktop neither blanks nor locks for
    // idleness while the show runs; held until Uninhibit (or the end of this process,
    // whose bus connection goes with it). False when it could not be taken (or there is
    // no desktop blank to keep off).
    virtual bool Inhibit() = 0;
    virtual void Uninhibit() = 0;
    // Asks the desktop to blank now (and to lock as its settings say). False when it
    // could not be asked.
    virtual bool Blank() = 0;
    // Asks the desktop (or logind) to lock the session now. False when it could not be
    // asked.
    virtual bool Lock() = 0;
    // Whether the screen is now blanked or locked by the desktop (or the session locked,
    // where logind is told so); nullopt when that cannot be known.
    virtual std::optional<bool> Locked() = 0;

    // A descriptor that becomes readable when the desktop blanks or locks the screen, or
    // the session is locked (its signals); owned by this object. -1 when nothing is
    // watched. TakeScreenTaken empties it and says whether such a signal came since the
    // last call.
    virtual int EventDescriptor() const = 0;
    virtual bool TakeScreenTaken() = 0;

    // Why the last call failed, for --verbose.
    virtual const std::string& Error() const = 0;
};

// The rules between the show and the desktop's own blank and lock: how long before the
// desktop blanks the idle watcher starts the show, how long a show lasts before the
// screen is handed back, and whether its end locks the session. Pure decisions on the
// values given; times in whole seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DesktopSession.h"

// --lock, --no-lock, or neither (as the desktop would have by then).
enum class LockChoice {
    AsDesktop,
    Always,
    Never,
};

namespace DesktopRules {

// The margin before the desktop's blank, in seconds: the show must be on screen before
// the desktop blanks, and an inhibitor taken at the blank is too late.
inline constexpr int32_t kMargin = 10;
// Delays under this many seconds get half of themselves as margin.
inline constexpr int32_t kShortDelay = 20;
// KDE's screen locker's defaults: Timeout 5 minutes, Autolock on.
inline constexpr int32_t kKdeDefaultTimeoutMinutes = 5;
// GNOME's defaults: idle-delay 300 s, lock-enabled, lock-delay 0.
inline constexpr int32_t kGnomeDefaultIdleDelay = 300;
// The longest delay taken as given (a week); longer ones count as the default.
inline constexpr int64_t kLongestDelay = 7 * 24 * 3600;

// The watcher's delay where the desktop blanks at `desktopDelay` seconds: that less the
// margin (half of it when under kShortDelay s), at least 1 s. `desktopDelay` as it is
// where the desktop has no blank of its own (`blanks` false) or never blanks (0).
int32_t DelayBeforeBlank(int32_t desktopDelay, bool blanks);

// How long a show lasts in seconds before the screen is handed back: `given` when given
// (0: until the person returns), else `watcherDelay` for a show the watcher started
// (its delay) and 0 for one started otherwise (watcherDelay 0).
int32_t ShowSeconds(std::optional<int32_t> given, int32_t watcherDelay);

// Whether the desktop would have locked on its own had the session been idle
// `idleSeconds` in all: GNOME when its blank locks, it blanks at all, and the idle time
// reached the blank plus the lock delay; KDE when its blank locks and the idle time
// reached its timeout; elsewhere never.
bool WouldHaveLocked(DesktopKind kind, const DesktopLockSettings& settings, int64_t idleSeconds);

// Whether a show the person ended locks the session: always with --lock, never with
// --no-lock, else as the desktop would have after `idleAtStart` seconds of idle time
// before the show and `shownSeconds` of it.
bool LockAtEnd(LockChoice choice, DesktopKind kind, const DesktopLockSettings& settings, int64_t idleAtStart,
               int64_t shownSeconds);

// KDE's screen locker settings from the text of its kscreenlockerrc: group [Daemon],
// Timeout (minutes), Autolock (true/false). Missing or unreadable values, and values out
// of range, are KDE's defaults.
DesktopLockSettings ParseKdeLockerSettings(const std::string& text);

// GNOME's settings as read (nullopt: not readable) with the defaults for what is missing
// or out of range.
DesktopLockSettings GnomeLockSettings(std::optional<int64_t> idleDelay, std::optional<bool> lockEnabled,
                                      std::optional<int64_t> lockDelay);

}  // namespace DesktopRules

// The GNOME settings the power readings and the desktop's blank and lock use, through
// GSettings: the session's idle delay (org.gnome.desktop.session), the power plugin's
// idle actions (org.gnome.settings-daemon.plugins.power) and the screen shield's lock
// (org.gnome.desktop.screensaver). A schema that is not installed is reported,
// never opened (GSettings aborts on a missing schema). Without a session bus
// ($DBUS_SESSION_BUS_ADDRESS) there is no GNOME session and nothing is read. Main
// thread; each call reads afresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/PowerReadings.h"

class PowerGnomeSettings final {
public:
    static constexpr const char* kSessionSchema = "org.gnome.desktop.session";
    static constexpr const char* kPowerSchema = "org.gnome.settings-daemon.plugins.power";
    static constexpr const char* kScreensaverSchema = "org.gnome.desktop.screensaver";

    // The schemas come from the compiled schema file in `schemaDir`, or from the
    // installed ones when it is empty.
    explicit PowerGnomeSettings(std::string schemaDir);

    // idle-delay in seconds (0: never idle); nullopt without the schema or its key.
    std::optional<uint32_t> IdleDelay();
    // sleep-inactive-{ac,battery}-{type,timeout}: "suspend" and "hibernate" are the
    // actions that put the system to sleep, any other type none; timeouts in seconds
    // (a negative one as 0). nullopt without the schema or one of its keys.
    std::optional<IdlePowerPolicy> IdlePolicy();

    // lock-enabled: whether the blank locks; nullopt without the schema or its key.
    std::optional<bool> LockEnabled();
    // lock-delay in seconds from the blank to the lock; nullopt as above.
    std::optional<uint32_t> LockDelay();

    // Why the last reading gave nothing (for --verbose).
    const std::string& Error() const { return error_; }

private:
    std::string schemaDir_;
    std::string error_;
};

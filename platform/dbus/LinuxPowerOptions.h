// Where a LinuxPowerReadings looks for its values. The system and session buses are the
// ones the environment names ($DBUS_SYSTEM_BUS_ADDRESS, $DBUS_SESSION_BUS_ADDRESS).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct LinuxPowerOptions {
    // Started by xscreensaver as one of its hacks: the daemon runs the screen saver and
    // keeps its own idle time in its settings file.
    bool hackMode = false;
    // Started by the idle watcher (lumo-brivane --on-idle) once the session had been idle
    // this many seconds: that is the screen-saver timeout, and a screen saver runs.
    std::optional<int32_t> idleWatcherSeconds;
    // xscreensaver's settings file; empty: ".xscreensaver" in the home folder.
    std::string xscreensaverConfig;
    // The kernel's power-supply class, read when UPower does not answer.
    std::string powerSupplyDir = "/sys/class/power_supply";
    // A folder holding a compiled GSettings schema file (gschemas.compiled) to take the
    // GNOME schemas from instead of the installed ones; empty: the installed ones.
    std::string gsettingsSchemaDir;
    // How long one step on a bus (connecting, one call) may take before its source is
    // given up.
    std::chrono::milliseconds busTimeout{500};
    // Told in one line, for each reading, which source gave the value or why none did.
    // Main thread; may be empty.
    std::function<void(const std::string&)> report;
};

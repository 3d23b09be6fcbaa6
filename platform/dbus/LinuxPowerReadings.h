// The power readings on a Linux desktop. Each value has its sources in order of
// preference, and falls back to the next when one cannot be read:
// - screen-saver timeout: when the idle watcher started the saver, its delay; in hack mode xscreensaver's settings file (else its default of
//   10 minutes); otherwise GNOME's idle-delay, else the X server's own timeout;
// - screen saver running: when the idle watcher started the saver, or in hack mode, always (the daemon started us); otherwise the X
//   server's screen saver being on;
// - power source: UPower's OnBattery, else the kernel's power-supply class;
// - idle action and timeout: GNOME's power settings, else logind's IdleAction (the same
//   for mains and battery); a timeout of 0 (or below, in GNOME's) means never: no idle
//   action;
// - held awake: a logind inhibitor that blocks sleep or idle, or the GNOME session
//   manager inhibiting suspend or idle.
// GNOME's settings are read only where they are installed and a session bus is named.
// The system and session buses are the environment's; every bus step is bounded by
// options.busTimeout, and services are never started for a reading. Main thread only;
// each call reads afresh.
#pragma once

#include <string>

#include "platform/PowerReadings.h"
#include "platform/dbus/LinuxPowerOptions.h"

class LinuxPowerReadings final : public PowerReadings {
public:
    explicit LinuxPowerReadings(LinuxPowerOptions options = {});

    BOOL GetScreenSaveTimeout(int32_t* seconds) override;
    BOOL GetScreenSaverRunning(int32_t* running) override;
    // TRUE with AC_LINE_UNKNOWN when the sources answer but do not tell (a battery whose
    // status cannot be read); FALSE when neither UPower nor the power-supply folder can
    // be read. A machine without a battery is on mains.
    BOOL GetSystemPowerStatus(uint8_t* acLineStatus) override;
    BOOL GetCurrentPowerPolicies(IdlePowerPolicy* policy) override;
    // S_OK when logind or the session manager answered; E_FAIL when neither could be
    // asked.
    HRESULT GetExecutionState(uint32_t* state) override;

private:
    void Report(const std::string& line) const;

    LinuxPowerOptions options_;
};

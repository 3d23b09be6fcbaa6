/*
 * Answers each power question by trying its sources in order and returning at the first that gives
 * a value. When none does, the call returns FALSE or E_FAIL and leaves the caller's out value
 * untouched. Bus and settings objects are made inside the call that needs them, so the options are
 * all that lasts between calls. Each outcome goes out through Report as one line, and a fallback's
 * line usually carries the error of the source passed over, which is why the earlier objects stay
 * in scope until then.
 */
#include "platform/dbus/LinuxPowerReadings.h"

#include <limits>

#include "platform/dbus/PowerBus.h"
#include "platform/dbus/PowerGnomeSettings.h"
#include "platform/dbus/PowerIdleAction.h"
#include "platform/dbus/PowerInhibitors.h"
#include "platform/dbus/PowerSupplyFolder.h"
#include "platform/x11/ScreenSaverConfig.h"
#include "platform/x11/ScreenSaverServer.h"

namespace {

constexpr PowerBusObject kUPower{"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"};
constexpr PowerBusObject kLogind{"org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager"};
constexpr PowerBusObject kSessionManager{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                         "org.gnome.SessionManager"};

std::string Status(uint8_t status) {
    if (status == AC_LINE_ONLINE) return "on mains";
    if (status == AC_LINE_OFFLINE) return "on battery";
    return "undetermined";
}

std::string Policy(const IdlePowerPolicy& policy) {
    return "mains action " + std::to_string(policy.acAction) + " after " + std::to_string(policy.acTimeoutSeconds) +
           " s, battery action " + std::to_string(policy.dcAction) + " after " +
           std::to_string(policy.dcTimeoutSeconds) + " s";
}

// A timeout of 0 means "never" in GNOME's settings and in logind's: no idle action.
void NeverWhenZero(IdlePowerPolicy& policy) {
    // Mains and battery are judged apart: timeouts of 0 and 900 drop the mains action and keep the
    // battery one.
    if (policy.acTimeoutSeconds == 0) policy.acAction = PowerActionNone;
    if (policy.dcTimeoutSeconds == 0) policy.dcAction = PowerActionNone;
}

// Microseconds as whole seconds, held to 32 bits; a time under a second that is not 0
// is one second (0 alone means never).
uint32_t Seconds(uint64_t microseconds) {
    // Plain division would turn 500000 microseconds into 0, which NeverWhenZero then reads as
    // "never". With this line it gives 1, while 0 stays 0 and 1500000 is cut down to 1.
    if (microseconds > 0 && microseconds < 1000000u) return 1;
    const uint64_t seconds = microseconds / 1000000u;
    // A bare cast would wrap. The largest 64-bit count is about 18 million million seconds, which
    // becomes 4294967295.
    return seconds > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                          : static_cast<uint32_t>(seconds);
}

}  // namespace

LinuxPowerReadings::LinuxPowerReadings(LinuxPowerOptions options) : options_(std::move(options)) {}

void LinuxPowerReadings::Report(const std::string& line) const {
    if (options_.report) options_.report(line);
}

BOOL LinuxPowerReadings::GetScreenSaveTimeout(int32_t* seconds) {
    // Comes before hack mode, so the watcher's delay wins when both options are set.
    if (options_.idleWatcherSeconds) {
        *seconds = *options_.idleWatcherSeconds;
        Report("power: screen-saver timeout " + std::to_string(*seconds) + " s from the idle watcher");
        return TRUE;
    }
    if (options_.hackMode) {
        const std::string path =
            options_.xscreensaverConfig.empty() ? ScreenSaverConfig::DefaultPath() : options_.xscreensaverConfig;
        // In hack mode this branch always answers: a missing or unusable timeout gives the
        // default, and neither GNOME nor the X server is asked.
        if (const auto timeout = ScreenSaverConfig::ReadTimeout(path)) {
            *seconds = *timeout;
            Report("power: screen-saver timeout " + std::to_string(*timeout) + " s from " + path);
        } else {
            *seconds = ScreenSaverConfig::kDefaultTimeoutSeconds;
            Report("power: screen-saver timeout " + std::to_string(*seconds) +
                   " s, xscreensaver's default (no usable timeout in " + (path.empty() ? "no home folder" : path) +
                   ")");
        }
        return TRUE;
    }
    PowerGnomeSettings gnome(options_.gsettingsSchemaDir);
    // The delay is unsigned and the result signed, so values above 2147483647 are held there;
    // 4294967295 cast directly would come out as -1. A delay of 0 is passed on as it is.
    if (const auto delay = gnome.IdleDelay()) {
        *seconds = *delay > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                       ? std::numeric_limits<int32_t>::max()
                       : static_cast<int32_t>(*delay);
        Report("power: screen-saver timeout " + std::to_string(*seconds) + " s from GNOME's idle-delay");
        return TRUE;
    }
    if (const auto timeout = ScreenSaverServer::Timeout()) {
        *seconds = *timeout;
        Report("power: screen-saver timeout " + std::to_string(*timeout) + " s from the X server (" + gnome.Error() +
               ")");
        return TRUE;
    }
    Report("power: no screen-saver timeout (" + gnome.Error() + "; no X display)");
    return FALSE;
}

BOOL LinuxPowerReadings::GetScreenSaverRunning(int32_t* running) {
    if (options_.idleWatcherSeconds) {
        *running = 1;
        Report("power: a screen saver runs (started by the idle watcher)");
        return TRUE;
    }
    if (options_.hackMode) {
        *running = 1;
        Report("power: a screen saver runs (started by xscreensaver)");
        return TRUE;
    }
    // A server without the extension still counts as an answer, 0 with TRUE. With no display the
    // switch is left by break and the call fails.
    switch (ScreenSaverServer::Query()) {
    case ScreenSaverServer::State::On:
        *running = 1;
        Report("power: a screen saver runs (the X server's screen saver is on)");
        return TRUE;
    case ScreenSaverServer::State::Off:
        *running = 0;
        Report("power: no screen saver runs (the X server's screen saver is off)");
        return TRUE;
    case ScreenSaverServer::State::NoExtension:
        *running = 0;
        Report("power: no screen saver known to run (the X server has no screen-saver extension)");
        return TRUE;
    case ScreenSaverServer::State::NoDisplay:
        break;
    }
    Report("power: whether a screen saver runs is not known (no X display)");
    return FALSE;
}

BOOL LinuxPowerReadings::GetSystemPowerStatus(uint8_t* acLineStatus) {
    PowerBus system(PowerBus::Kind::System, options_.busTimeout);
    const auto onBattery = system.GetBool(kUPower, "OnBattery");
    // Tests whether UPower answered, not what it said: a false OnBattery enters here too and means
    // mains. Testing the value instead would send every machine on mains to the folder.
    if (onBattery) {
        *acLineStatus = *onBattery ? AC_LINE_OFFLINE : AC_LINE_ONLINE;
        Report("power: " + Status(*acLineStatus) + " from UPower");
        return TRUE;
    }
    const PowerSupplyFolder folder(options_.powerSupplyDir);
    if (const auto status = folder.AcLineStatus()) {
        *acLineStatus = *status;
        Report("power: " + Status(*status) + " from " + folder.Path() + " (UPower: " + system.Error() + ")");
        return TRUE;
    }
    Report("power: power source not read (UPower: " + system.Error() + "; " + folder.Path() + " cannot be read)");
    return FALSE;
}

BOOL LinuxPowerReadings::GetCurrentPowerPolicies(IdlePowerPolicy* policy) {
    PowerGnomeSettings gnome(options_.gsettingsSchemaDir);
    if (const auto settings = gnome.IdlePolicy()) {
        *policy = *settings;
        // Has to follow the copy, since it edits the caller's policy in place, and precede the
        // report, so that the line shows the action actually returned.
        NeverWhenZero(*policy);
        Report("power: " + Policy(*policy) + " from GNOME's power settings");
        return TRUE;
    }
    PowerBus system(PowerBus::Kind::System, options_.busTimeout);
    const auto action = system.GetString(kLogind, "IdleAction");
    // Asked only once IdleAction has been read, so that system.Error() below belongs to the call
    // that failed and no second wait is spent on a logind that did not answer.
    const auto timeout = action ? system.GetUInt64(kLogind, "IdleActionUSec") : std::nullopt;
    if (!action || !timeout) {
        Report("power: no power settings (" + gnome.Error() + "; logind: " + system.Error() + ")");
        return FALSE;
    }
    // Filled in aside and copied out once complete. logind has a single action and timeout, so
    // both sides get the same: 1800000000 microseconds becomes 1800 s for mains and for battery.
    IdlePowerPolicy read;
    read.acAction = read.dcAction = PowerIdleAction::FromName(*action);
    read.acTimeoutSeconds = read.dcTimeoutSeconds = Seconds(*timeout);
    NeverWhenZero(read);
    *policy = read;
    Report("power: " + Policy(read) + " from logind's IdleAction " + *action + " (" + gnome.Error() + ")");
    return TRUE;
}

HRESULT LinuxPowerReadings::GetExecutionState(uint32_t* state) {
    // Three outcomes are kept apart: empty when logind could not be asked, false when it holds
    // nothing, true when it holds the system awake. The final decision needs the first two to
    // differ.
    std::optional<bool> logindHolds;
    std::string logind = "logind";
    {
        // The block ends this PowerBus before the session bus is tried; its error text is copied
        // into logind first because it is needed later.
        PowerBus system(PowerBus::Kind::System, options_.busTimeout);
        if (const auto inhibitors = system.ListInhibitors(kLogind)) logindHolds = PowerInhibitors::HoldAwake(*inhibitors);
        else logind += ": " + system.Error();
    }
    // One holder settles the answer, so the session manager is not asked.
    if (logindHolds.value_or(false)) {
        *state = ES_SYSTEM_REQUIRED;
        Report("power: the system is held awake (a logind inhibitor blocks sleep or idle)");
        return S_OK;
    }
    PowerBus session(PowerBus::Kind::Session, options_.busTimeout);
    const auto actions = session.GetUInt32(kSessionManager, "InhibitedActions");
    const std::string sources = logind + "; session manager" + (actions ? "" : ": " + session.Error());
    // One answer is enough. If logind fails and the session manager reports no inhibited actions,
    // the result is S_OK with state 0, and the report still names logind's error.
    if (!logindHolds && !actions) {
        Report("power: execution state not read (" + sources + ")");
        return E_FAIL;
    }
    // The test of actions guards the dereference: the session manager may have failed while logind
    // answered.
    const bool held = actions && PowerInhibitors::SessionHoldsAwake(*actions);
    *state = held ? ES_SYSTEM_REQUIRED : 0;
    Report(held ? "power: the system is held awake (the session manager inhibits suspend or idle)"
                : "power: nothing holds the system awake (" + sources + ")");
    return S_OK;
}

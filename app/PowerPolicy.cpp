/*
 * Turns the idle settings of the current power source into one action and one delay for the
 * saver's power timer. GetStandbyDelay drives the rest: GetIdlePolicy picks the mains or battery
 * settings by the line status, and the screen-saver timeout is subtracted while a screen saver
 * runs. When GetIdlePolicy finds no usable settings it leaves the reason in why_, which
 * GetStandbyDelay then reports. IsSystemRequired serves both this calculation and the later power
 * check.
 */
#include "app/PowerPolicy.h"

#include <limits>

namespace {

// Seconds as milliseconds in 32 bits, held to the range (an idle time of 25 days or more
// would otherwise wrap around into a short or negative delay).
int32_t Milliseconds(int64_t seconds) {
    // The product is formed in 64 bits so the limits can be tested before narrowing: 2147483 s
    // still fits, 2147484 s is held to the maximum.
    const int64_t ms = seconds * 1000;
    if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (ms < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(ms);
}

// An unsigned timeout of the settings as the signed seconds the rule works with.
int32_t Seconds(uint32_t timeout) {
    // Compared while still unsigned, since a plain cast would turn 4294967295 into -1.
    return timeout > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                : static_cast<int32_t>(timeout);
}

}  // namespace

PowerPolicy::PowerPolicy(PowerReadings* readings, std::function<void(const std::string&)> report)
    : readings_(readings), report_(std::move(report)) {}

void PowerPolicy::Report(const std::string& line) const {
    if (report_) report_(line);
}

int32_t PowerPolicy::GetScreenSaveTimeout() {
    int32_t seconds = 0;
    if (!readings_ || !readings_->GetScreenSaveTimeout(&seconds)) return 0;
    return seconds;
}

int32_t PowerPolicy::GetAcLineStatus() {
    uint8_t status = AC_LINE_UNKNOWN;
    if (!readings_ || !readings_->GetSystemPowerStatus(&status)) return kAcStatusFailed;
    return status;
}

int32_t PowerPolicy::GetIdlePolicy(int32_t& action) {
    const int32_t status = GetAcLineStatus();
    IdlePowerPolicy policy;
    if (!readings_ || !readings_->GetCurrentPowerPolicies(&policy)) {
        action = PowerActionNone;
        why_ = "the power settings cannot be read";
        return 0;
    }
    if (status == AC_LINE_ONLINE) {
        action = policy.acAction;
        return Seconds(policy.acTimeoutSeconds);
    }
    if (status == AC_LINE_OFFLINE) {
        action = policy.dcAction;
        return Seconds(policy.dcTimeoutSeconds);
    }
    action = PowerActionNone;
    why_ = status == kAcStatusFailed ? "the power source cannot be read" : "the power source is not known";
    return 0;
}

BOOL PowerPolicy::IsSystemRequired() {
    if (readings_) readings_->GetExecutionState(&executionState);
    return (executionState & ES_SYSTEM_REQUIRED) ? TRUE : FALSE;
}

int32_t PowerPolicy::GetStandbyDelay(int32_t& action) {
    // GetIdlePolicy writes why_ only when it fails, so a reason from an earlier call must be
    // dropped first.
    why_.clear();
    const int32_t screenSaveTimeout = GetScreenSaveTimeout();
    const int32_t idleTimeout = GetIdlePolicy(action);
    int32_t running = 0;
    if (readings_) readings_->GetScreenSaverRunning(&running);
    if (action != kActionSleep && action != kActionHibernate) {
        if (why_.empty()) why_ = "the power settings ask for neither suspend nor hibernate when idle";
        Report("no power timer: " + why_);
        return 0;
    }
    if (running != 0) {
        // The saver has already used up its own timeout: idle 1800 s with a screen-saver timeout
        // of 600 s leaves 1200000 ms.
        const int32_t left = Milliseconds(static_cast<int64_t>(idleTimeout) - screenSaveTimeout);
        if (left > 0) return left;
        // With both at 600 s nothing is left: a held system gets the full 600000 ms, otherwise the
        // delay is 0.
        return IsSystemRequired() ? Milliseconds(idleTimeout) : 0;
    }
    return Milliseconds(idleTimeout);
}

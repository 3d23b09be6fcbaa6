// The power scheme as the saver needs it: how long after the start the machine should
// go to standby or hibernation, and which of the two, and whether anything holds the
// system awake at a power check. One object for the process; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/PowerReadings.h"
#include "platform/WinTypes.h"

class PowerPolicy {
public:
    // The idle actions that arm a power timer.
    static constexpr int32_t kActionSleep = PowerActionSleep;
    static constexpr int32_t kActionHibernate = PowerActionHibernate;
    // The AC line status when it cannot be read at all.
    static constexpr int32_t kAcStatusFailed = 2;

    // `readings` (may be null: nothing can be read, no power timer) must outlive the
    // policy; `report` is told in one line why no power timer is armed (may be empty).
    explicit PowerPolicy(PowerReadings* readings, std::function<void(const std::string&)> report = {});

    // The screen-saver timeout in seconds; 0 when it cannot be read.
    int32_t GetScreenSaveTimeout();
    // 0 on battery, 1 on mains, 255 undetermined; kAcStatusFailed when the status cannot
    // be read.
    int32_t GetAcLineStatus();
    // The idle timeout in seconds of the current power source; its idle action goes to
    // `action`. Action 0 and timeout 0 when the source is undetermined or the settings
    // cannot be read.
    int32_t GetIdlePolicy(int32_t& action);
    // Reads the execution state into executionState; TRUE while something holds the
    // system awake.
    BOOL IsSystemRequired();
    // The delay in milliseconds before the idle action is due, with the action (2 sleep,
    // 3 hibernate, anything else none) in `action`: the idle time left after the
    // screen-saver timeout when a screen saver runs, the whole idle time otherwise; 0
    // when the transition is already due and nothing holds the system awake. Delays
    // beyond the 32-bit range are held to its largest value.
    int32_t GetStandbyDelay(int32_t& action);

    uint32_t executionState = 0;

private:
    void Report(const std::string& line) const;

    PowerReadings* readings_;
    std::function<void(const std::string&)> report_;
    // Why the last delay armed no timer.
    std::string why_;
};

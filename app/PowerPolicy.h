// The power scheme as the saver start-up needs it: how long after the start the machine
// should go to standby or hibernation, and which of the two.
#pragma once

#include <cstdint>

class PowerPolicy {
public:
    // The idle actions that arm a power timer.
    static constexpr int32_t kActionSleep = 2;
    static constexpr int32_t kActionHibernate = 3;

    virtual ~PowerPolicy() = default;
    // The delay in milliseconds before the idle action is due; the action (kActionSleep,
    // kActionHibernate, or any other value for none) goes to `action`. Main thread.
    virtual int32_t GetStandbyDelay(int32_t& action) = 0;
};

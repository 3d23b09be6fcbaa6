// The idle action named by the power settings (logind's IdleAction, GNOME's
// sleep-inactive-*-type) as a PowerAction value.
#pragma once

#include <cstdint>
#include <string_view>

class PowerIdleAction final {
public:
    // "suspend" → PowerActionSleep, "hibernate" → PowerActionHibernate, anything else
    // (doing nothing, blanking, locking, logging out, powering off) → PowerActionNone.
    static int32_t FromName(std::string_view name);
};

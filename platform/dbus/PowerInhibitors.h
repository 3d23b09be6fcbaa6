// Whether the locks other programs hold keep the system awake or the session from going
// idle: logind's inhibitor list and the GNOME session manager's inhibited actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of logind's ListInhibitors.
struct PowerInhibitor {
    std::string what;  // colon-separated: "sleep", "idle", "shutdown", "handle-lid-switch", ...
    std::string who;
    std::string why;
    std::string mode;  // "block", "block-weak" or "delay"
    uint32_t uid = 0;
    uint32_t pid = 0;
};

class PowerInhibitors final {
public:
    // Bits of org.gnome.SessionManager's InhibitedActions.
    static constexpr uint32_t kSessionSuspend = 4;
    static constexpr uint32_t kSessionIdle = 8;

    // True when an entry blocks (mode "block" or "block-weak"; a "delay" only postpones)
    // "sleep" or "idle".
    static bool HoldAwake(const std::vector<PowerInhibitor>& inhibitors);
    // True when the session manager's inhibited actions hold suspend or idle.
    static bool SessionHoldsAwake(uint32_t inhibitedActions);
    // The first entry that blocks (mode "block" or "block-weak") "idle", or null.
    static const PowerInhibitor* HoldingIdle(const std::vector<PowerInhibitor>& inhibitors);
    // True when the session manager's inhibited actions hold idle.
    static bool SessionHoldsIdle(uint32_t inhibitedActions) { return (inhibitedActions & kSessionIdle) != 0; }
};

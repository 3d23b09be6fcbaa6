/*
 * Tests inhibitor lists and a bit mask for what holds off sleep or idle. HoldingIdle returns a
 * pointer into the caller's vector, valid only while that is unchanged.
 */
#include "platform/dbus/PowerInhibitors.h"

#include <algorithm>
#include <string_view>

namespace {

// Compares whole elements: in "sleep:idle", "idle" fails against 0 to 5, then matches from 6.
bool Covers(std::string_view what, std::string_view action) {
    size_t start = 0;
    while (start <= what.size()) {
        const size_t end = std::min(what.find(':', start), what.size());
        if (what.substr(start, end - start) == action) return true;
        // After the last element this is size + 1, which ends the loop.
        start = end + 1;
    }
    return false;
}

}  // namespace

bool PowerInhibitors::HoldAwake(const std::vector<PowerInhibitor>& inhibitors) {
    for (const PowerInhibitor& lock : inhibitors) {
        if (lock.mode != "block" && lock.mode != "block-weak") continue;
        if (Covers(lock.what, "sleep") || Covers(lock.what, "idle")) return true;
    }
    return false;
}

const PowerInhibitor* PowerInhibitors::HoldingIdle(const std::vector<PowerInhibitor>& inhibitors) {
    for (const PowerInhibitor& lock : inhibitors)
        if ((lock.mode == "block" || lock.mode == "block-weak") && Covers(lock.what, "idle")) return &lock;
    return nullptr;
}

bool PowerInhibitors::SessionHoldsAwake(uint32_t inhibitedActions) {
    // The mask is 4 | 8 = 12, so 5 gives true and 3 false.
    return (inhibitedActions & (kSessionSuspend | kSessionIdle)) != 0;
}

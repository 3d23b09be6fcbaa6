// A saver launcher that starts nothing: it hands out ids, records each call in order
// ("start 0/2 600 -> 1", "stop 1", "kill 2") and keeps which copies it started and which
// it was asked to stop. A start can be made to fail.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/SaverLauncher.h"

class FakeSaverLauncher final : public SaverLauncher {
public:
    int32_t MonitorCount() override { return monitors; }
    int32_t Start(int32_t monitor, int32_t monitors, int32_t idleSeconds) override;
    void Stop(int32_t id) override;
    void Kill(int32_t id) override;

    // What MonitorCount answers.
    int32_t monitors = 1;
    // Starts for these monitor indices fail (return 0).
    std::set<int32_t> failingMonitors;
    std::vector<std::string> calls;
    // Ids started and not yet stopped or killed.
    std::set<int32_t> running;

private:
    int32_t nextId_ = 1;
};

// The idle watcher's copies of the saver: this same program (/proc/self/exe) in saver
// mode with the watcher's other options, told the idle delay through
// $LUMO_BRIVANE_IDLE_DELAY and, when there are several monitors, its monitor through
// --monitor. Monitors are counted as the copies place themselves (SdlMonitors).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/SaverLauncher.h"

class ChildProcesses;

class ChildSaverLauncher final : public SaverLauncher {
public:
    // `children` must outlive the launcher. `report` hears why a start failed and, when
    // `verbose`, each start (main thread).
    ChildSaverLauncher(ChildProcesses& children, std::vector<std::string> saverOptions,
                       std::function<void(const std::string&)> report, bool verbose);

    int32_t MonitorCount() override;
    int32_t Start(int32_t monitor, int32_t monitors, int32_t idleSeconds) override;
    void Stop(int32_t id) override;
    void Kill(int32_t id) override;

private:
    ChildProcesses& children_;
    std::vector<std::string> saverOptions_;
    std::function<void(const std::string&)> report_;
    bool verbose_;
};

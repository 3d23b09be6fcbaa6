/*
 * Turns the idle watcher's requests into child processes. Start builds a command line and an
 * environment entry, and ChildProcesses runs them; the pid it returns is the id that Stop and Kill
 * later signal.
 */
#include "app/main/ChildSaverLauncher.h"

#include <csignal>

#include "app/IdleWatcher.h"
#include "platform/posix/ChildProcesses.h"
#include "platform/sdl/SdlMonitors.h"

ChildSaverLauncher::ChildSaverLauncher(ChildProcesses& children, std::vector<std::string> saverOptions,
                                       std::function<void(const std::string&)> report, bool verbose)
    : children_(children), saverOptions_(std::move(saverOptions)), report_(std::move(report)), verbose_(verbose) {}

int32_t ChildSaverLauncher::MonitorCount() { return SdlMonitors::Count(); }

int32_t ChildSaverLauncher::Start(int32_t monitor, int32_t monitors, int32_t idleSeconds) {
    std::vector<std::string> arguments{"s"};
    arguments.insert(arguments.end(), saverOptions_.begin(), saverOptions_.end());
    // For monitor 1 of 2 the arguments end in "--monitor 1", while the report below counts from
    // one and says "monitor 2 of 2". With one monitor the option is left out.
    if (monitors > 1) {
        arguments.push_back("--monitor");
        arguments.push_back(std::to_string(monitor));
    }
    std::string error;
    const int32_t pid = children_.Start("/proc/self/exe", arguments,
                                        {{IdleWatcher::kDelayVariable, std::to_string(idleSeconds)}}, &error);
    if (pid == 0 && report_) report_("the saver could not be started: " + error);
    if (pid > 0 && verbose_ && report_)
        report_("started the saver (" + std::to_string(pid) + ") for monitor " + std::to_string(monitor + 1) + " of " +
                std::to_string(monitors));
    return pid;
}

// SIGTERM can be caught, so the copy can shut down in order; SIGKILL in Kill cannot.
void ChildSaverLauncher::Stop(int32_t id) { children_.Signal(id, SIGTERM); }

void ChildSaverLauncher::Kill(int32_t id) { children_.Signal(id, SIGKILL); }

/*
 * Imitates starting copies by handing out ids and tracking which are running; Stop and Kill differ
 * only in the line they record.
 */
#include "platform/fake/FakeSaverLauncher.h"

int32_t FakeSaverLauncher::Start(int32_t monitor, int32_t count, int32_t idleSeconds) {
    // A failed start uses up no id: if monitor 0 fails, starting 0 and then 1 returns 0 and then
    // 1.
    const int32_t id = failingMonitors.count(monitor) ? 0 : nextId_++;
    calls.push_back("start " + std::to_string(monitor) + "/" + std::to_string(count) + " " +
                    std::to_string(idleSeconds) + " -> " + std::to_string(id));
    if (id > 0) running.insert(id);
    return id;
}

void FakeSaverLauncher::Stop(int32_t id) {
    calls.push_back("stop " + std::to_string(id));
    running.erase(id);
}

void FakeSaverLauncher::Kill(int32_t id) {
    calls.push_back("kill " + std::to_string(id));
    running.erase(id);
}

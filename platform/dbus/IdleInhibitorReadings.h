// The idle inhibitors of the session, read over D-Bus at each sample: the GNOME session
// manager's InhibitedActions (the idle bit), logind's inhibitors that block "idle"
// (ListInhibitors), and the inhibits held through our own org.freedesktop.ScreenSaver
// service. Each read uses a connection of its own, made and dropped by the read, each
// step within the timeout; a bus or service that does not answer in time counts as
// holding nothing. Main thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/IdleInhibitors.h"

class ScreenSaverService;

class IdleInhibitorReadings final : public IdleInhibitors {
public:
    // The longest a step (connecting, a call) may take.
    static constexpr std::chrono::milliseconds kTimeout{2000};

    // `service` (may be null) must outlive the readings. `report` hears, on the calling
    // thread, when an inhibitor is found or gone and why a service could not be asked
    // (each change once); may be empty.
    IdleInhibitorReadings(ScreenSaverService* service, std::function<void(const std::string&)> report,
                          std::chrono::milliseconds timeout = kTimeout);

    bool Present() override;
    int WakeFd() const override;

private:
    // The last outcome of one reading, told again only when it changes.
    struct Told {
        std::string line;
    };
    void Tell(Told& told, const std::string& line);
    bool SessionManagerHolds();
    bool LogindHolds();

    ScreenSaverService* service_;
    std::function<void(const std::string&)> report_;
    std::chrono::milliseconds timeout_;
    Told sessionManager_;
    Told logind_;
};

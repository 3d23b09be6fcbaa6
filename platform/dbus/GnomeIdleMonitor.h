// GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor, object
// /org/gnome/Mutter/IdleMonitor/Core) as an idle source: an idle watch of the interval
// (AddIdleWatch), whose WatchFired signal is an idle report. When the monitor's owner
// changes (the shell restarted) the watch is added anew on the new owner. Only the bus
// at $DBUS_SESSION_BUS_ADDRESS is used; nothing is launched or activated. Main thread;
// the connection lives on a context of its own, iterated only inside Wait.
#pragma once

#include <memory>
#include <string>

#include "platform/IdleSource.h"

class GnomeIdleMonitor final : public IdleSource {
public:
    static constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
    static constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

    GnomeIdleMonitor();
    ~GnomeIdleMonitor() override;
    GnomeIdleMonitor(const GnomeIdleMonitor&) = delete;
    GnomeIdleMonitor& operator=(const GnomeIdleMonitor&) = delete;

    // Connects to the session bus and looks for the monitor; false (with Error()) when
    // there is no session bus or nobody serves the monitor.
    bool Available();

    std::string Name() const override { return "GNOME's idle monitor"; }
    bool Watch(uint64_t intervalMs) override;
    Wake Wait(const std::vector<int>& otherFds) override;
    const std::string& Error() const override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The compositor's idle notifier on the Wayland display of $WAYLAND_DISPLAY as an idle
// source: ext_idle_notifier_v1 (wayland-protocols' ext-idle-notify: KWin, sway 1.8 and
// later, Hyprland, niri, labwc, COSMIC), else KWin's older org_kde_kwin_idle where that
// is all the compositor offers (sway 1.7). One notification of the interval on the
// compositor's first seat: its idled (idle) event is an idle report, its resumed event
// starts the next idle period. The compositor leaves out time during which a client
// inhibits idling. A connection that breaks (the compositor ended, a protocol error) is
// a lost source. Main thread; the connection's events are read and dispatched only
// inside Available, Watch and Wait.
#pragma once

#include <memory>
#include <string>

#include "platform/IdleSource.h"

class WaylandIdleSource final : public IdleSource {
public:
    WaylandIdleSource();
    // Destroys the notification and the globals and disconnects.
    ~WaylandIdleSource() override;
    WaylandIdleSource(const WaylandIdleSource&) = delete;
    WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

    // Connects to the compositor and looks for its idle notifier and a seat (one round
    // trip); false (with Error()) when $WAYLAND_DISPLAY is not set, the compositor cannot
    // be reached, or it offers no seat or neither protocol. Later calls answer from the
    // first one's connection.
    bool Available();

    // "the compositor's idle notifier (ext-idle-notify-v1)", or "(org_kde_kwin_idle)",
    // once Available found which one.
    std::string Name() const override;
    // `intervalMs` is cut to the protocols' 32 bits (about 49 days).
    bool Watch(uint64_t intervalMs) override;
    Wake Wait(const std::vector<int>& otherFds) override;
    const std::string& Error() const override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

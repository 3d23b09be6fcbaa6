// org.freedesktop.ScreenSaver on the session bus, served while nobody else serves it, so
// that programs that hold the screen saver off through it (players, presentations,
// programs written for X11 desktops) are heard by the idle watcher. Only Inhibit and
// UnInhibit are served; every other method of the interface answers NotSupported (no
// caller can start, end or query the show through it). The name is taken without queueing
// and may be replaced: when another program takes it, the service stops serving and drops
// the inhibits it held.
//
// Every caller is untrusted: an inhibit belongs to the caller's unique name and only that
// caller can end it (another caller's or an unknown cookie is ignored); it ends when its
// caller leaves the bus; a caller holds at most kMostInhibitsPerCaller, all callers
// together kMostInhibits; an application name or reason longer than kLongestText bytes is
// refused.
//
// Threads: the service runs on a thread of its own, with its own GMainContext and its own
// connection to the bus at $DBUS_SESSION_BUS_ADDRESS (nothing is launched without one).
// Inhibited(), Status(), WakeFd() and TakeWake() may be called from any thread; the idle
// watcher polls WakeFd() beside its own descriptors and asks Inhibited() when it wakes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class ScreenSaverService final {
public:
    static constexpr const char* kName = "org.freedesktop.ScreenSaver";
    static constexpr size_t kMostInhibitsPerCaller = 16;
    static constexpr size_t kMostInhibits = 1024;
    static constexpr size_t kLongestText = 1024;  // bytes

    enum class Status {
        Starting,  // connecting, or waiting for the bus's answer to the name request
        Serving,   // the name is ours
        Off,       // not serving: the name is another's (from the start or taken over), or no bus
    };

    // Starts connecting and asking for the name on the service's thread; returns at once.
    // `report` hears, on the service's thread, who inhibits and when it ends, and why the
    // service does not serve (the lines are printable: control characters are replaced).
    explicit ScreenSaverService(std::function<void(const std::string&)> report = {});
    // Gives the name up and joins the thread.
    ~ScreenSaverService();
    ScreenSaverService(const ScreenSaverService&) = delete;
    ScreenSaverService& operator=(const ScreenSaverService&) = delete;

    Status GetStatus() const;
    // Whether any caller holds an inhibit now.
    bool Inhibited() const;
    // How many inhibits are held now, over all callers.
    size_t Inhibits() const;
    // A descriptor (the service's) that becomes readable when Inhibited() changes;
    // TakeWake() makes it unreadable again.
    int WakeFd() const;
    void TakeWake();

    // The connection, the inhibit table and the thread (defined with the D-Bus code).
    struct State;

private:
    std::unique_ptr<State> state_;
};

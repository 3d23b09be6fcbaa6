/*
 * Learns from a Wayland compositor when the user has been idle for a given time. Available
 * connects once and binds a seat and one of two notifier protocols, Watch asks that notifier for a
 * notification, and Wait blocks until it fires. The protocol callbacks only set flags in State;
 * Pump, the one event loop under all of this, dispatches the events and rechecks those flags.
 * RoundTrip uses Pump to wait for the compositor's answer to what was sent. Watch must succeed
 * before Wait can report idle time.
 */
#include "platform/wayland/WaylandIdleSource.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

struct WaylandIdleSource::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    // The first seat and each notifier global as the registry announced them; only the
    // chosen notifier is bound.
    wl_seat* seat = nullptr;
    uint32_t seatName = 0;
    // Registry names of the two notifiers; 0 stands for not announced.
    uint32_t extName = 0;
    uint32_t kdeName = 0;
    ext_idle_notifier_v1* extNotifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    ext_idle_notification_v1* extNotification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    // `probed` is set by the first Available, whatever its result; `watching` tells whether the
    // last round trip in Watch succeeded.
    bool probed = false;
    bool available = false;
    bool watching = false;
    bool idle = false;   // between an idled and the next resumed
    bool fired = false;  // an idled not yet told by Wait
    // Once set it stays set: the connection or a global in use is gone, and Available and Watch
    // fail from then on.
    bool lost = false;
    std::string error;
};

namespace {

// Limits each round trip, not a whole call: a first Watch makes two, one through Available, and so
// may take up to 10 seconds.
constexpr int kAnswerTimeoutMs = 5000;

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& s = *static_cast<WaylandIdleSource::State*>(data);
    // Later seats are ignored, so idle time is that of the first seat announced.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat) {
        s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        s.seatName = name;
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        s.extName = name;
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        s.kdeName = name;
    }
}

void OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto& s = *static_cast<WaylandIdleSource::State*>(data);
    // Until Available has succeeded there is no bound notifier to lose. After that, only the seat
    // and the notifier in use matter; losing the other protocol's global changes nothing.
    if (!s.available) return;
    // Our notification lives on both: without them no idle time can be told any more.
    if (name == s.seatName) {
        s.lost = true;
        s.error = "the compositor withdrew its seat";
    } else if ((s.extNotifier && name == s.extName) || (s.kdeIdle && name == s.kdeName)) {
        s.lost = true;
        s.error = "the compositor withdrew its idle notifier";
    }
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnIdled(WaylandIdleSource::State& s) {
    // One report per idle period, whatever the compositor repeats before a resumed.
    if (s.idle) return;
    s.idle = true;
    s.fired = true;
}

// Leaves `fired` alone, so an idle period that ended before Wait looked is still reported.
void OnResumed(WaylandIdleSource::State& s) { s.idle = false; }

const ext_idle_notification_v1_listener kExtListener = {
    [](void* data, ext_idle_notification_v1*) { OnIdled(*static_cast<WaylandIdleSource::State*>(data)); },
    [](void* data, ext_idle_notification_v1*) { OnResumed(*static_cast<WaylandIdleSource::State*>(data)); },
};

const org_kde_kwin_idle_timeout_listener kKdeListener = {
    [](void* data, org_kde_kwin_idle_timeout*) { OnIdled(*static_cast<WaylandIdleSource::State*>(data)); },
    [](void* data, org_kde_kwin_idle_timeout*) { OnResumed(*static_cast<WaylandIdleSource::State*>(data)); },
};

const wl_callback_listener kSyncListener = {
    [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
};

// Marks the connection broken, with the reason the library keeps (`fallback`, an errno
// value, when it keeps none).
void Broke(WaylandIdleSource::State& s, int fallback) {
    s.lost = true;
    // A protocol error shows as EPROTO and has details of its own; other codes are plain errno
    // values.
    const int code = wl_display_get_error(s.display);
    if (code == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t error = wl_display_get_protocol_error(s.display, &interface, &id);
        s.error = "the compositor sent protocol error " + std::to_string(error) + " on " +
                  (interface ? interface->name : "an unknown object");
    } else {
        s.error = std::string("the connection to the compositor broke: ") + std::strerror(code ? code : fallback);
    }
}

// Other means that one of the caller's own descriptors is readable; Broken comes with `lost` and
// `error` set.
enum class Pumped { Done, Other, TimedOut, Broken };

// Reads and dispatches the display's events until `done()` holds, one of `others` (-1
// entries left out) is readable, `timeoutMs` has passed (-1: no limit) or the connection
// breaks. Requests are flushed before each wait.
Pumped Pump(WaylandIdleSource::State& s, const std::vector<int>& others, int timeoutMs,
            const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    // A fixed end time, so that wakeups and signals do not extend the limit. Without a limit it is
    // not consulted.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // The display stays at index 0; the caller's descriptors follow from index 1.
    std::vector<pollfd> fds{{wl_display_get_fd(s.display), POLLIN, 0}};
    for (const int fd : others)
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    for (;;) {
        // An earlier dispatch may already have met the condition, for example an idled that
        // arrived during Watch's round trip; polling first could then block for nothing.
        if (done()) return Pumped::Done;
        // Events already queued are dispatched first; only then may this thread read.
        while (wl_display_prepare_read(s.display) != 0) {
            if (wl_display_dispatch_pending(s.display) < 0) {
                Broke(s, errno);
                return Pumped::Broken;
            }
        }
        // From here a read is announced to the library, and each way out must either read the
        // events or cancel, or another reader of this display could wait forever.
        if (done()) {
            wl_display_cancel_read(s.display);
            return Pumped::Done;
        }
        // Drops the POLLOUT an earlier pass may have added; otherwise poll would return at once
        // whenever the socket is writable.
        fds[0].events = POLLIN;
        if (wl_display_flush(s.display) < 0) {
            if (errno != EAGAIN) {
                // Saved first, because cancelling the read may change errno.
                const int error = errno;
                wl_display_cancel_read(s.display);
                Broke(s, error);
                return Pumped::Broken;
            }
            fds[0].events |= POLLOUT;  // the socket is full: wait until it takes the rest
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        for (pollfd& fd : fds) fd.revents = 0;
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0) {
            const int error = errno;
            wl_display_cancel_read(s.display);
            // A signal only restarts the pass; the time left is worked out again from the fixed
            // end.
            if (error == EINTR) continue;
            s.lost = true;
            s.error = std::string("waiting failed: ") + std::strerror(error);
            return Pumped::Broken;
        }
        // Errors and hangups are read too, so that the library notices the broken connection and
        // keeps its reason.
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (wl_display_read_events(s.display) < 0) {
                Broke(s, errno);
                return Pumped::Broken;
            }
        } else {
            // Nothing to read: a timeout, another descriptor, or room in the socket, in which case
            // the next pass flushes the rest.
            wl_display_cancel_read(s.display);
        }
        // Reading only queues the events; the callbacks that set the flags run here.
        if (wl_display_dispatch_pending(s.display) < 0) {
            Broke(s, errno);
            return Pumped::Broken;
        }
        // Checked before the other descriptors, so an idle report wins when both arrive together.
        // Those descriptors are not read here: until the caller drains them, the next call returns
        // Other again.
        if (done()) return Pumped::Done;
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) return Pumped::Other;
        // The clock is checked as well because the wait is cut to whole milliseconds: with 0.4 ms
        // left, poll gets 0 and returns early, and the loop goes round until the end is reached.
        if (ready == 0 && timeoutMs >= 0 && Clock::now() >= end) return Pumped::TimedOut;
    }
}

// Waits for the compositor to have handled every request sent so far (and for the events
// they brought to be dispatched); false with the reason in `s.error`.
bool RoundTrip(WaylandIdleSource::State& s) {
    bool answered = false;
    wl_callback* callback = wl_display_sync(s.display);
    wl_callback_add_listener(callback, &kSyncListener, &answered);
    // Also stops on `lost`, since the seat or notifier may be withdrawn while the answer is
    // awaited.
    const Pumped pumped = Pump(s, {}, kAnswerTimeoutMs, [&] { return answered || s.lost; });
    // Needed after a timeout too: the listener writes to the local `answered`, which a late answer
    // must not reach once this function has returned.
    wl_callback_destroy(callback);
    if (pumped == Pumped::TimedOut) s.error = "the compositor did not answer";
    return answered && !s.lost;
}

}  // namespace

WaylandIdleSource::WaylandIdleSource() : state_(std::make_unique<State>()) {}

WaylandIdleSource::~WaylandIdleSource() {
    State& s = *state_;
    // Without a connection none of the other objects exist.
    if (!s.display) return;
    // Notifications go before the notifier and seat they came from, and everything goes before the
    // connection. The flush sends the buffered destroy requests while there is still a socket.
    if (s.extNotification) ext_idle_notification_v1_destroy(s.extNotification);
    if (s.kdeTimeout) org_kde_kwin_idle_timeout_release(s.kdeTimeout);
    if (s.extNotifier) ext_idle_notifier_v1_destroy(s.extNotifier);
    if (s.kdeIdle) org_kde_kwin_idle_destroy(s.kdeIdle);
    if (s.seat) wl_seat_destroy(s.seat);
    if (s.registry) wl_registry_destroy(s.registry);
    wl_display_flush(s.display);
    wl_display_disconnect(s.display);
}

const std::string& WaylandIdleSource::Error() const { return state_->error; }

std::string WaylandIdleSource::Name() const {
    // The protocol is known only after Available has bound a notifier; before that the general
    // name is given.
    const State& s = *state_;
    if (s.extNotifier) return "the compositor's idle notifier (ext-idle-notify-v1)";
    if (s.kdeIdle) return "the compositor's idle notifier (org_kde_kwin_idle)";
    return "the compositor's idle notifier";
}

bool WaylandIdleSource::Available() {
    State& s = *state_;
    // The probe runs once and its failure is final for this object; a later call does not connect
    // again.
    if (s.probed) return s.available && !s.lost;
    s.probed = true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Checked here because wl_display_connect falls back to a default socket name when the
    // variable is unset.
    if (!name || !*name) {
        s.error = "no Wayland display ($WAYLAND_DISPLAY is not set)";
        return false;
    }
    s.display = wl_display_connect(nullptr);
    if (!s.display) {
        s.error = std::string("the Wayland display ") + name + " cannot be reached: " + std::strerror(errno);
        return false;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // The registry announces its globals before it answers the sync, so after this the seat and
    // notifier names are known.
    if (!RoundTrip(s)) {
        s.error = "the Wayland display " + std::string(name) + ": " + s.error;
        return false;
    }
    if (!s.extName && !s.kdeName) {
        s.error = "the Wayland compositor offers no idle notifier (ext_idle_notifier_v1 or org_kde_kwin_idle)";
        return false;
    }
    if (!s.seat) {
        s.error = "the Wayland compositor offers no seat";
        return false;
    }
    // The standard protocol wherever the compositor has it; KWin's own only without it.
    if (s.extName)
        s.extNotifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(s.registry, s.extName, &ext_idle_notifier_v1_interface, 1));
    else
        s.kdeIdle =
            static_cast<org_kde_kwin_idle*>(wl_registry_bind(s.registry, s.kdeName, &org_kde_kwin_idle_interface, 1));
    // The bind above is only queued; the next round trip, in Watch, sends it and shows whether the
    // compositor accepts it.
    s.available = true;
    return true;
}

bool WaylandIdleSource::Watch(uint64_t intervalMs) {
    if (!Available()) return false;
    State& s = *state_;
    // Both protocols take 32-bit milliseconds, so longer intervals are capped at 4294967295, about
    // 49.7 days.
    const auto timeout = static_cast<uint32_t>(std::min<uint64_t>(intervalMs, std::numeric_limits<uint32_t>::max()));
    // The old notification goes first, so that its late events cannot set the flags of the new
    // watch.
    if (s.extNotification) ext_idle_notification_v1_destroy(s.extNotification);
    if (s.kdeTimeout) org_kde_kwin_idle_timeout_release(s.kdeTimeout);
    s.extNotification = nullptr;
    s.kdeTimeout = nullptr;
    // Forgets an idle report that Wait has not passed on, as it belonged to the previous interval.
    s.idle = s.fired = false;
    if (s.extNotifier) {
        // The two protocols take seat and timeout in opposite order.
        s.extNotification = ext_idle_notifier_v1_get_idle_notification(s.extNotifier, timeout, s.seat);
        ext_idle_notification_v1_add_listener(s.extNotification, &kExtListener, &s);
    } else {
        s.kdeTimeout = org_kde_kwin_idle_get_idle_timeout(s.kdeIdle, s.seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(s.kdeTimeout, &kKdeListener, &s);
    }
    // The compositor's answer shows a refusal (a protocol error) here rather than later.
    s.watching = RoundTrip(s);
    return s.watching;
}

IdleSource::Wake WaylandIdleSource::Wait(const std::vector<int>& otherFds) {
    State& s = *state_;
    if (!s.watching) {
        // A reason left by a failed Watch or Available is kept.
        if (s.error.empty()) s.error = "not watching";
        return Wake::Lost;
    }
    const Pumped pumped = Pump(s, otherFds, -1, [&s] { return s.fired || s.lost; });
    // Looked at before `lost`, so an idle period reported just before the connection broke still
    // counts; the next Wait then returns Lost. Clearing the flag keeps one period from being told
    // twice.
    if (s.fired) {
        s.fired = false;
        return Wake::Idle;
    }
    if (s.lost || pumped == Pumped::Broken) return Wake::Lost;
    return Wake::Other;
}

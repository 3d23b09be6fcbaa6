/*
 * Turns the X server's idle counter into idle reports by sampling it. IdleTime opens the
 * connection on first use and queries it; Watch tests that this works and starts a new
 * InhibitedIdlePeriods; Wait then loops, feeding samples to it and sleeping in poll for as long as
 * it says. Wait needs a successful Watch before it and returns Lost otherwise. A display that goes
 * away shows up through the broken flag, which Xlib's callback sets and IdleTime checks.
 */
#include "platform/x11/X11IdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

// Xlib keeps this object's address for OnConnectionBroken, so it lives on the heap and must
// outlast the display.
struct X11IdleSource::Connection {
    Display* display = nullptr;
    bool broken = false;  // the server went away: Xlib does nothing more on it
};

namespace {

uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Called by Xlib when the connection breaks, in place of its default, which ends the
// process; once this returns, Xlib fails every further request on the display.
void OnConnectionBroken(Display*, void* data) { static_cast<X11IdleSource::Connection*>(data)->broken = true; }

}  // namespace

X11IdleSource::X11IdleSource() = default;

X11IdleSource::~X11IdleSource() {
    // Runs while connection_ still exists, so a break noticed during the close can still set its
    // flag.
    if (connection_ && connection_->display) XCloseDisplay(connection_->display);
}

std::optional<uint64_t> X11IdleSource::IdleTime() {
    // A failed attempt leaves connection_ null, so the next call tries again.
    if (!connection_) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            error_ = "no X display ($DISPLAY is not set)";
            return std::nullopt;
        }
        Display* display = XOpenDisplay(name);
        if (!display) {
            error_ = std::string("the X display ") + name + " cannot be opened";
            return std::nullopt;
        }
        int eventBase = 0, errorBase = 0;
        if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
            error_ = "the X server has no screen-saver extension (MIT-SCREEN-SAVER)";
            XCloseDisplay(display);
            return std::nullopt;
        }
        connection_ = std::make_unique<Connection>();
        connection_->display = display;
        XSetIOErrorExitHandler(display, OnConnectionBroken, connection_.get());
    }
    if (connection_->broken) {
        error_ = "the X display went away";
        return std::nullopt;
    }
    std::optional<uint64_t> idle;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info && XScreenSaverQueryInfo(connection_->display, DefaultRootWindow(connection_->display), info))
        idle = info->idle;
    if (info) XFree(info);
    // The query itself may be what finds the connection dead, so the flag is checked again after
    // it.
    if (connection_->broken) {
        error_ = "the X display went away";
        return std::nullopt;
    }
    if (!idle) error_ = "the X server does not tell its idle time";
    return idle;
}

bool X11IdleSource::Watch(uint64_t intervalMs) {
    if (!IdleTime()) return false;
    periods_ = std::make_unique<InhibitedIdlePeriods>(intervalMs);
    return true;
}

IdleSource::Wake X11IdleSource::Wait(const std::vector<int>& otherFds) {
    if (!periods_) return Wake::Lost;
    std::vector<pollfd> fds;
    for (const int fd : otherFds) fds.push_back({fd, POLLIN, 0});
    const size_t others = fds.size();
    // poll skips an entry with descriptor -1, so the array has the same shape without inhibitors.
    const int wakeFd = inhibitors_ ? inhibitors_->WakeFd() : -1;
    fds.push_back({wakeFd, POLLIN, 0});
    for (;;) {
        // The time goes with the idle time: asking the inhibitors may take a while.
        const uint64_t now = NowMs();
        const auto idle = IdleTime();
        if (!idle) return Wake::Lost;
        const bool inhibited = inhibitors_ && inhibitors_->Present();
        if (periods_->Sample(now, *idle, inhibited)) return Wake::Idle;
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(periods_->NextWait()));
        if (ready < 0 && errno != EINTR) {
            error_ = "waiting failed";
            return Wake::Lost;
        }
        // Any event counts, also POLLERR or POLLHUP, which poll reports unasked. The inhibitors'
        // descriptor lies past `others`, so it leads to a new sample, not to Wake::Other.
        for (size_t i = 0; ready > 0 && i < others; ++i)
            if (fds[i].revents != 0) return Wake::Other;
        // Otherwise the time has come, or the inhibitors changed: sample again.
    }
}

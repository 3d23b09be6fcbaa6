#include "platform/x11/X11IdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

X11IdleSource::X11IdleSource() = default;
X11IdleSource::~X11IdleSource() = default;

std::optional<uint64_t> X11IdleSource::IdleTime() {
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
    std::optional<uint64_t> idle;
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) idle = info->idle;
        if (info) XFree(info);
        if (!idle) error_ = "the X server does not tell its idle time";
    } else {
        error_ = "the X server has no screen-saver extension (MIT-SCREEN-SAVER)";
    }
    XCloseDisplay(display);
    return idle;
}

bool X11IdleSource::Watch(uint64_t intervalMs) {
    if (!IdleTime()) return false;
    periods_ = std::make_unique<IdlePeriods>(intervalMs);
    return true;
}

IdleSource::Wake X11IdleSource::Wait(const std::vector<int>& otherFds) {
    std::vector<pollfd> fds;
    for (const int fd : otherFds) fds.push_back({fd, POLLIN, 0});
    if (!periods_) return Wake::Lost;
    for (;;) {
        const auto idle = IdleTime();
        if (!idle) return Wake::Lost;
        if (periods_->Sample(NowMs(), *idle)) return Wake::Idle;
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(periods_->NextWait()));
        if (ready > 0) return Wake::Other;
        if (ready < 0 && errno != EINTR) {
            error_ = "waiting failed";
            return Wake::Lost;
        }
    }
}

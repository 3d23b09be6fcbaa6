/*
 * Picks the idle source by trying candidates in a fixed order, and repeats the search until one
 * works or the wait ends. WaitForIdleSource calls FindIdleSource anew each round, so every look
 * builds fresh candidates.
 */
#include "app/main/IdleSourceChoice.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/dbus/GnomeIdleMonitor.h"
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/x11/X11IdleSource.h"

namespace {

constexpr uint64_t kRetryMs = 1000;

}  // namespace

// Failed candidates stay alive to the end because their errors are joined there. On success `why`
// is left untouched.
std::unique_ptr<IdleSource> FindIdleSource(std::string& why) {
    auto gnome = std::make_unique<GnomeIdleMonitor>();
    if (gnome->Available()) return gnome;
    // Before the X server's idle time: on a Wayland session that is Xwayland's, which
    // counts only input to X clients.
    auto wayland = std::make_unique<WaylandIdleSource>();
    if (wayland->Available()) return wayland;
    auto x11 = std::make_unique<X11IdleSource>();
    if (x11->IdleTime()) return x11;
    why = gnome->Error() + "; " + wayland->Error() + "; " + x11->Error();
    return nullptr;
}

IdleSourceChoice WaitForIdleSource(uint64_t limitMs, int endFd,
                                   const std::function<void(const std::string& why)>& waiting) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    IdleSourceChoice choice;
    for (bool first = true;; first = false) {
        choice.why.clear();
        choice.source = FindIdleSource(choice.why);
        if (choice.source) return choice;
        if (first && waiting) waiting(choice.why);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // Checked after the look, so a limit of 0 still gets one.
        if (left <= 0) return choice;
        // poll ignores a negative descriptor, so with -1 this is a plain pause.
        pollfd fd{endFd, POLLIN, 0};
        // With 400 ms left it waits 400, with 5000 left 1000.
        const int wait = static_cast<int>(std::min<uint64_t>(kRetryMs, static_cast<uint64_t>(left)));
        if (::poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN)) {
            choice.endRequested = true;
            return choice;
        }
    }
}

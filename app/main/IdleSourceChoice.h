// Which idle source the idle watcher watches, in this order: GNOME's idle monitor on the
// session bus; on a Wayland session ($WAYLAND_DISPLAY) the compositor's idle notifier
// (ext_idle_notifier_v1, else org_kde_kwin_idle); the X server's idle time. A watcher
// that a session starts early may come before any of them: it waits for one. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/IdleSource.h"

struct IdleSourceChoice {
    std::unique_ptr<IdleSource> source;  // null when none was found
    bool endRequested = false;           // the end descriptor became readable first
    std::string why;                     // each source's reason, when none was found
};

// The first source that can watch now, or null with each one's reason in `why`.
std::unique_ptr<IdleSource> FindIdleSource(std::string& why);

// Looks for a source at once and then about every second until one is found, `limitMs`
// milliseconds have passed (0: one look) or `endFd` (-1: none) becomes readable, which is
// left readable for the caller. `waiting` (may be empty) is told the reasons once, when
// the first look finds nothing.
IdleSourceChoice WaitForIdleSource(uint64_t limitMs, int endFd,
                                   const std::function<void(const std::string& why)>& waiting);

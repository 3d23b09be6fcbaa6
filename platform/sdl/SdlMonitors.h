// The monitors a set of saver copies covers, one copy each, and where the copy for one
// of them puts its window. On X11 the monitors are the X server's (RandR monitors, else
// Xinerama heads, which SDL does not see); a monitor that is also an SDL display gets a
// desktop-full-screen window there, any other a borderless window over its rectangle.
// Elsewhere (Wayland) they are SDL's displays. Main thread.
#pragma once

#include <cstdint>
#include <optional>

struct SdlMonitorPlace {
    bool fullScreen = true;  // SDL's desktop full screen on `display`
    int32_t display = 0;
    int32_t x = 0;  // the monitor's rectangle, in desktop pixels
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class SdlMonitors final {
public:
    // How many monitors there are now; at least 1. Needs SDL's video only off X11, and
    // then starts it for the count when it is not running.
    static int32_t Count();
    // Where the copy for monitor `index` (0-based) goes; nullopt when there is no such
    // monitor. SDL's video must be running.
    static std::optional<SdlMonitorPlace> Place(int32_t index);
};

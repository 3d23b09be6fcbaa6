// The monitors of the X display of $DISPLAY as rectangles of the root window: the
// server's RandR monitors (outputs and monitors set with xrandr --setmonitor), else its
// Xinerama heads. Each call opens the display and closes it again. Main thread.
#pragma once

#include <cstdint>
#include <vector>

struct MonitorRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class X11Monitors final {
public:
    // In the server's order; empty without a display or when neither extension answers.
    static std::vector<MonitorRect> List();
};

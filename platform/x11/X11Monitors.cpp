/*
 * Asks RandR for the monitor rectangles first and turns to Xinerama when that gives fewer than
 * two. The Xinerama heads replace the RandR list, and the two are not merged, so one monitor
 * cannot appear twice.
 */
#include "platform/x11/X11Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

std::vector<MonitorRect> X11Monitors::List() {
    std::vector<MonitorRect> monitors;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return monitors;
    Display* display = XOpenDisplay(name);
    if (!display) return monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5, so an older server goes straight to the Xinerama query
    // below.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; info && i < count; ++i)
            if (info[i].width > 0 && info[i].height > 0)
                monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
        if (info) XRRFreeMonitors(info);
    }
    if (monitors.size() < 2 && XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
        int count = 0;
        XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
        // Xinerama must report more heads than there are monitors so far: one monitor against two
        // heads takes the heads, one against one keeps the RandR rectangle.
        if (heads && count > static_cast<int>(monitors.size())) {
            monitors.clear();
            for (int i = 0; i < count; ++i)
                if (heads[i].width > 0 && heads[i].height > 0)
                    monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
        }
        if (heads) XFree(heads);
    }
    XCloseDisplay(display);
    return monitors;
}

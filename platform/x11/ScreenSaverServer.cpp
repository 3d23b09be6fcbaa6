/*
 * Asks the X server about its screen saver over a short-lived connection that each query opens
 * through OpenDisplay and closes before it returns.
 */
#include "platform/x11/ScreenSaverServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace {

Display* OpenDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    return XOpenDisplay(name);
}

}  // namespace

std::optional<int32_t> ScreenSaverServer::Timeout() {
    Display* display = OpenDisplay();
    if (!display) return std::nullopt;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XCloseDisplay(display);
    return timeout;
}

ScreenSaverServer::State ScreenSaverServer::Query() {
    Display* display = OpenDisplay();
    if (!display) return State::NoDisplay;
    // Stays the answer too when the extension is there but the info cannot be allocated or the
    // query fails.
    State state = State::NoExtension;
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
            state = info->state == ScreenSaverOn ? State::On : State::Off;
        // Xlib allocated the info, so XFree releases it, also after a failed query.
        if (info) XFree(info);
    }
    XCloseDisplay(display);
    return state;
}

/*
 * Scans the root window's direct children for a string property that marks the daemon's window.
 * Errors are recorded in a flag instead of ending the process, and the flag is cleared before each
 * window so that one vanished child does not spoil the next test.
 */
#include "platform/x11/XscreensaverDaemon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

bool g_failed = false;

// A child that goes away while it is looked at is an error to step over.
int Ignore(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

}  // namespace

bool XscreensaverDaemon::Runs() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    // With True the atom is looked up but not created: None means that no client has interned the
    // name yet, so no window can carry it and the scan is skipped.
    const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    bool found = false;
    if (version != None) {
        // Lets errors of earlier requests reach the handler they belong to before it is replaced.
        XSync(display, False);
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(Ignore);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                g_failed = false;
                // A length of 0 asks for the property's type without its content. The call waits
                // for the reply, so an error for this window has set the flag by the time it is
                // read.
                if (XGetWindowProperty(display, children[i], version, 0, 0, False, XA_STRING, &type, &format, &items,
                                       &after, &data) == Success &&
                    !g_failed && type == XA_STRING)
                    found = true;
                if (data) XFree(data);
            }
            if (children) XFree(children);
        }
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(display);
    return found;
}

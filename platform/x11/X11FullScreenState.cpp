/*
 * Adds the full-screen atom to a window's state property and checks whether it is there, both
 * directly through Xlib on the caller's connection.
 */
#include "platform/x11/X11FullScreenState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool X11FullScreenState::AskBeforeMapping(void* display, unsigned long window) {
    auto* x = static_cast<Display*>(display);
    if (!x || window == 0) return false;
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    // Format 32 means an array of C longs to Xlib, so an Atom can be passed as it is, even where
    // long has 64 bits.
    XChangeProperty(x, window, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&fullScreen), 1);
    // Xlib buffers requests; the flush sends this one now.
    XFlush(x);
    return true;
}

bool X11FullScreenState::Asked(void* display, unsigned long window) {
    auto* x = static_cast<Display*>(display);
    if (!x || window == 0) return false;
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // A missing property also returns Success, with type None, hence the type check. The length
    // counts 32-bit items: atoms beyond the first 64 are not seen.
    if (XGetWindowProperty(x, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullScreen;
    }
    if (data) XFree(data);
    return found;
}

// The mapped top-level windows of an X screen with their names and places, as the
// whole-program tests look for the windows a program shows.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct MappedWindow {
    Window window = 0;
    std::string name;  // "" for a window without a name
    int x = 0, y = 0, width = 0, height = 0;
};

// Keeps X errors from ending the test program. A window may go between being listed and
// being looked at; Xlib's default handler would then exit the program and leave what it
// started (a saver, a watcher, servers) running. Call before opening the display.
inline void IgnoreXErrors() {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// The root window's mapped children, bottom to top. A window that goes while it is
// looked at is left out (see IgnoreXErrors).
inline std::vector<MappedWindow> MappedTopLevelWindows(Display* display) {
    std::vector<MappedWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        MappedWindow w{children[i], XFetchName(display, children[i], &name) && name ? name : "", attributes.x,
                       attributes.y, attributes.width, attributes.height};
        if (name) XFree(name);
        found.push_back(std::move(w));
    }
    if (children) XFree(children);
    return found;
}

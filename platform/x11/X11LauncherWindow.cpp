/*
 * Searches the X window tree for a window with a given title and can have it iconified. Both
 * public methods open their own connection, install a handler that swallows X errors, walk down
 * from the root, wait for outstanding errors, then restore the old handler and disconnect. The
 * handler belongs to the whole process, so a path that replaces it must also put it back.
 */
#include "platform/x11/X11LauncherWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// Top-level windows sit below the root, with reparenting window managers one or two
// frames deeper; the search goes no further.
constexpr int kSearchDepth = 3;

// Windows may vanish while they are looked at; such errors are not fatal here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The length 1024 counts 32-bit units, so at most 4096 bytes are read; a longer title is cut there
// and does not equal its full text. A property of another type or unit width does not match.
bool NetWmNameIs(Display* display, Window window, Atom netWmName, Atom utf8String, const std::string& title) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8String, &type, &format,
                                          &count, &after, &data);
    bool same = false;
    if (status == Success && data && type == utf8String && format == 8)
        same = std::string(reinterpret_cast<const char*>(data), count) == title;
    if (data) XFree(data);
    return same;
}

bool WmNameIs(Display* display, Window window, const std::string& title) {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value) return false;
    bool same = false;
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted but still delivers a list;
    // only negative results are errors, hence >= instead of ==.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list && count > 0)
        same = title == list[0];
    if (list) XFreeStringList(list);
    XFree(property.value);
    return same;
}

bool HasNetWmName(Display* display, Window window, Atom netWmName) {
    int count = 0;
    Atom* atoms = XListProperties(display, window, &count);
    bool found = false;
    for (int i = 0; i < count && atoms; ++i) found = found || atoms[i] == netWmName;
    if (atoms) XFree(atoms);
    return found;
}

// Tests every child of `parent` before descending, so a matching child wins over a match nested in
// one of its siblings. Starting at the root with depth 3, it reaches children, grandchildren and
// great-grandchildren; at depth 1 it no longer recurses.
Window Search(Display* display, Window parent, int depth, Atom netWmName, Atom utf8String, const std::string& title) {
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
    Window found = 0;
    // Top of the stacking order first.
    for (unsigned int i = count; i-- > 0 && !found;) {
        const Window child = children[i];
        const bool titled = HasNetWmName(display, child, netWmName)
                                ? NetWmNameIs(display, child, netWmName, utf8String, title)
                                : WmNameIs(display, child, title);
        if (titled) found = child;
    }
    for (unsigned int i = count; i-- > 0 && !found && depth > 1;)
        found = Search(display, children[i], depth - 1, netWmName, utf8String, title);
    if (children) XFree(children);
    return found;
}

Window FindOn(Display* display, const std::string& title) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    return Search(display, DefaultRootWindow(display), kSearchDepth, netWmName, utf8String, title);
}

}  // namespace

unsigned long X11LauncherWindow::FindByTitle(const char* displayName, const std::string& utf8Title) {
    if (!displayName && !std::getenv("DISPLAY")) return 0;
    Display* display = XOpenDisplay(displayName);
    if (!display) return 0;
    const auto previous = XSetErrorHandler(IgnoreErrors);
    const Window window = FindOn(display, utf8Title);
    // Waits until errors of earlier requests have arrived while they are still ignored. After the
    // restore they would reach the previous handler, and Xlib's default one ends the process.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return window;
}

bool X11LauncherWindow::MinimizeByTitle(const std::string& utf8Title) {
    if (!std::getenv("DISPLAY")) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const auto previous = XSetErrorHandler(IgnoreErrors);
    const Window window = FindOn(display, utf8Title);
    if (window) XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    // True says that a window was found; the result of XIconifyWindow does not enter into it.
    return window != 0;
}

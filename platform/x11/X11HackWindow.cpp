/*
 * Queries and watches windows that other programs own and may destroy at any moment. The window
 * requests run inside an ErrorTrap, which swaps in a process-wide error handler and records
 * failures in g_failed. Inspect and Root open a connection of their own, while WatchSize works on
 * the caller's and Size on either.
 */
#include "platform/x11/X11HackWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// X errors of the calls made here (a window that is gone) are caught instead of ending
// the process; only one trap is active at a time, on the main thread.
bool g_failed = false;

int Trap(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

// X errors arrive asynchronously, so the trap syncs at both ends: first so that errors of earlier
// requests still reach the previous handler, last so that those of the trapped requests do not.
// Traps must not overlap, since they share one flag, and the display must stay open until the
// destructor has run.
class ErrorTrap final {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        g_failed = false;
        previous_ = XSetErrorHandler(Trap);
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    bool Failed() {
        XSync(display_, False);
        return g_failed;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace

X11HackWindow::Check X11HackWindow::Inspect(unsigned long id) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Check::NoDisplay;
    bool exists = false;
    {
        ErrorTrap trap(display);
        XWindowAttributes attributes;
        exists = id != 0 && XGetWindowAttributes(display, id, &attributes) != 0 && !trap.Failed();
    }
    XCloseDisplay(display);
    return exists ? Check::Usable : Check::NoSuchWindow;
}

unsigned long X11HackWindow::Root() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const Window root = DefaultRootWindow(display);
    Window found = root;
    const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    {
        ErrorTrap trap(display);
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            // The first child that carries the property wins. A child destroyed since XQueryTree
            // just fails its property request, and the loop moves on.
            for (unsigned int i = 0; i < count && found == root; ++i) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                       &after, &data) == Success &&
                    data && type == XA_WINDOW && format == 32 && items == 1)
                    found = *reinterpret_cast<Window*>(data);
                if (data) XFree(data);
            }
            if (children) XFree(children);
        }
    }
    XCloseDisplay(display);
    return found;
}

void X11HackWindow::WatchSize(void* display, unsigned long id) {
    Display* d = static_cast<Display*>(display);
    if (!d || id == 0) return;
    // XSelectInput returns before the server has answered; the sync in the destructor brings in
    // its error while the trap still holds.
    ErrorTrap trap(d);
    XSelectInput(d, id, StructureNotifyMask);
}

// Leaves `width` and `height` untouched when it returns false.
bool X11HackWindow::Size(void* display, unsigned long id, int* width, int* height) {
    Display* d = static_cast<Display*>(display);
    Display* own = d ? nullptr : XOpenDisplay(nullptr);
    if (!d) d = own;
    if (!d || id == 0) return false;
    bool measured = false;
    {
        ErrorTrap trap(d);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, id, &attributes) && !trap.Failed()) {
            *width = attributes.width;
            *height = attributes.height;
            measured = true;
        }
    }
    if (own) XCloseDisplay(own);
    return measured;
}

#include "platform/x11/ForeignWindowErrors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_lost{false};

// Called by Xlib with its display locked: no Xlib calls here.
int OnError(Display*, XErrorEvent* error) {
    const unsigned long window = g_window.load();
    if (error && window != 0 && error->resourceid == window) g_lost.store(true);
    return 0;
}

}  // namespace

void ForeignWindowErrors::Install() { XSetErrorHandler(OnError); }

void ForeignWindowErrors::Watch(unsigned long xid) {
    g_window.store(xid);
    g_lost.store(false);
}

bool ForeignWindowErrors::Lost() { return g_lost.load(); }

// Full screen asked of the window manager before a window is mapped, on X11.
// Main thread only.
#pragma once

class X11FullScreenState final {
public:
    // Adds _NET_WM_STATE_FULLSCREEN to the _NET_WM_STATE of `window` on `display` (an
    // Xlib Display*), keeping the states already there. Call before the window is
    // mapped: a window manager then shows it full screen from its first frame. False
    // when either is missing.
    static bool AskBeforeMapping(void* display, unsigned long window);
    // Whether the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN.
    static bool Asked(void* display, unsigned long window);
};

// The window a screen-saver daemon gives a hack to draw into, on X11: found (the root
// window or the daemon's virtual root), checked, watched for size changes and measured.
// Main thread only.
#pragma once

#include <string>

class X11HackWindow final {
public:
    enum class Check { Usable, NoSuchWindow, NoDisplay };

    // Whether `id` names a window on the display of $DISPLAY.
    static Check Inspect(unsigned long id);
    // The window "-root" draws into on the display of $DISPLAY: the virtual root a
    // daemon made (a child of the root window with __SWM_VROOT), else the root window;
    // 0 without a display.
    static unsigned long Root();
    // Asks for the window's structure events (its size changes) on `display` (an Xlib
    // Display*), so that a toolkit on that connection follows its size.
    static void WatchSize(void* display, unsigned long id);
    // The window's size in pixels on `display` (null: a connection of its own to
    // $DISPLAY); false when it does not exist.
    static bool Size(void* display, unsigned long id, int* width, int* height);
};

// The launcher window on X11: found by its title among the top-level windows and
// iconified through the window manager.
#pragma once

#include <string>

class X11LauncherWindow final {
public:
    // Asks the window manager to iconify the first top-level window titled `utf8Title`
    // (its _NET_WM_NAME, else its WM_NAME) on the display of $DISPLAY. False when there
    // is no X display or no such window.
    static bool MinimizeByTitle(const std::string& utf8Title);
    // The id of that window on the display named `displayName` (null: $DISPLAY), or 0.
    static unsigned long FindByTitle(const char* displayName, const std::string& utf8Title);
};

// Whether xscreensaver's daemon runs on the display of $DISPLAY: it keeps a window among
// the root window's children that carries the _SCREENSAVER_VERSION property, which is
// how its own command-line tool finds it. Main thread; opens the display and closes it.
#pragma once

class XscreensaverDaemon final {
public:
    static bool Runs();
};

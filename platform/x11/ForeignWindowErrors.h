// The X errors of a process that draws into a window another program owns (a screen-saver
// daemon's or a locker's). That program may destroy the window at any moment, and the
// next request about it (a buffer swap, a geometry query) fails; Xlib's default handler
// would then end the process at once, skipping the shut-down. The handler installed here
// never ends the process: an error about the window marks it lost, any other error is
// stepped over. Functions that trap errors for a while (and put the previous handler
// back) may still be used.
#pragma once

class ForeignWindowErrors final {
public:
    // Installs the handler for the whole process. Call before a library that keeps the
    // handler it finds and puts it back later (SDL's X11 driver does, at its start and
    // end) starts. Main thread.
    static void Install();
    // From now on an error about the window `xid` marks it lost. Main thread.
    static void Watch(unsigned long xid);
    // Whether an X error named the window since Watch. Any thread.
    static bool Lost();
};

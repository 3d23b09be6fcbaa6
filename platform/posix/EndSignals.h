// The requests to end (SIGTERM, SIGINT, SIGHUP) from the first line of main on, before
// any library opens a connection: a signal is recorded instead of ending the process,
// and whoever runs the program's loop later (the saver's window system, the settings
// dialog) takes it as its request to end, so that the program ends through its one
// shut-down with status 0. A handler installed later for the same signals (the window
// system's) takes over and puts this one back when it is gone.
#pragma once

class EndSignals final {
public:
    // Installs the handlers; safe to call again. Async-signal-safe work only in them.
    static void Install();
    // The first signal caught since the last Take, 0 for none; clears it and empties the
    // descriptor. Any thread.
    static int Take();
    // A descriptor that becomes readable when a signal is caught (one byte per signal,
    // while there is room); -1 before Install. Owned by this class, never closed.
    static int Descriptor();
};

// The requests to end (SIGTERM, SIGINT, SIGHUP) from the first line of main on, before
// any library opens a connection: a signal is recorded instead of ending the process,
// and whoever runs the program's loop later (the saver's window system, the settings
// dialog) takes it as its request to end, so that the program ends through its one
// shut-down with status 0. These are the process's only handlers for the end signals:
// the window system, the settings dialog and the idle watcher wait on Descriptor().
#pragma once

class EndSignals final {
public:
    // Installs the handlers; safe to call again. Async-signal-safe work only in them.
    static void Install();
    // The first signal caught since the last Take, 0 for none; clears it and empties the
    // descriptor. `count` (may be null): the signals caught since the last Take, as far
    // as the descriptor held them. Any thread.
    static int Take(int* count = nullptr);
    // Whether any end signal was caught since Install, taken or not. Any thread.
    static bool Received();
    // A descriptor that becomes readable when a signal is caught (one byte per signal,
    // while there is room); -1 before Install. Owned by this class, never closed.
    static int Descriptor();
};

// The session bus the program and the libraries it loads may use. Where
// $DBUS_SESSION_BUS_ADDRESS is not set (a console X session, a test), GLib and libdbus
// (SDL's D-Bus use among them) would look for the user's bus in the runtime folder and
// else launch a bus of their own through dbus-launch, which leaves a daemon behind and
// connects to the display on the way. KeepFromAutolaunch settles the address first: the
// runtime folder's bus when there is one, else an address no library can connect to.
#pragma once

class SessionBusAddress final {
public:
    // The address that stands for "no session bus".
    static constexpr const char* kNone = "disabled:";

    // Sets $DBUS_SESSION_BUS_ADDRESS when it is unset or empty, to
    // unix:path=$XDG_RUNTIME_DIR/bus when that is a socket, else to kNone. Call at the
    // start of main, before any library or thread starts.
    static void KeepFromAutolaunch();
    // The session bus's address, or null when there is none (unset, empty or kNone).
    static const char* Get();
};

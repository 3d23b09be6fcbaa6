// What holds the session's idle off: programs that play a film or show a presentation
// ask the desktop's session manager, logind or the screen saver service to keep the
// session from going idle. An idle source that only reads the idle time (the X server's)
// asks this at each sample. Main thread only.
#pragma once

class IdleInhibitors {
public:
    virtual ~IdleInhibitors() = default;
    // Whether an inhibitor is present now. Asks afresh each time, each service within a
    // short timeout (a few seconds at most in all); a service that cannot be asked counts
    // as holding nothing. Makes WakeFd() unreadable.
    virtual bool Present() = 0;
    // A descriptor (the object's) that becomes readable when Present() may have changed
    // between samples; -1 when nothing tells.
    virtual int WakeFd() const = 0;
};

// The idle watcher's decisions: once the session has been idle long enough it starts one
// copy of the saver per monitor; while a set runs, further idle reports start nothing;
// when one copy ends it asks the others to end and, once all are gone, watches again;
// asked to end itself, it asks its copies to end and finishes when they are gone (a
// second request ends what is left at once). It never ends a copy on activity: the saver
// keeps its own rules for that.
//
// With the desktop's blank and lock (UseDesktop): no show starts while the session is
// locked; a show holds the desktop's idle inhibitor from just before its start until its
// last copy is gone; after the show time it is ended and the screen handed back to the
// desktop (the inhibitor released, the desktop asked to blank); the desktop blanking or
// locking the screen ends it; a copy that dies by a signal, where the show's end would
// have locked, locks the session (a copy the person ends locks by itself).
//
// The caller feeds it the events (idle reached, a copy ended, an end request) from its
// own loop. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DesktopRules.h"
#include "platform/Clock.h"
#include "platform/DesktopSession.h"
#include "platform/SaverLauncher.h"

class IdleWatcher {
public:
    enum class State {
        Watching,  // no copy runs
        Running,   // the set of copies runs
        Ending,    // a copy ended; the others are asked to end
        Stopping,  // the watcher is asked to end; its copies are asked to end
        Finished,  // nothing runs and the watcher may exit
    };

    // The delay when neither the command line nor the desktop gives one, in seconds.
    static constexpr int32_t kDefaultIdleSeconds = 600;
    // The most copies started at once, whatever the monitor count says.
    static constexpr int32_t kMostMonitors = 16;
    // The environment variable that tells a copy how long the session had been idle when
    // it was started, in whole seconds.
    static constexpr const char* kDelayVariable = "LUMO_BRIVANE_IDLE_DELAY";

    // The idle delay in seconds: `given` when above 0, else the desktop's when above 0,
    // else kDefaultIdleSeconds.
    static int32_t ChooseDelay(int32_t given, std::optional<int32_t> desktop);
    // The value of kDelayVariable: whole seconds 1..2^31-1 in decimal; nullopt for
    // anything else (unset, empty, signs, spaces, zero, too large).
    static std::optional<int32_t> ParseDelay(const char* text);

    // `launcher` must outlive the watcher. `idleSeconds` (> 0) is handed to each copy.
    // `report` hears one line per start and end (main thread); may be empty.
    IdleWatcher(SaverLauncher& launcher, int32_t idleSeconds, std::function<void(const std::string&)> report = {});

    // Deals with the desktop's blank and lock through `desktop` (must outlive the
    // watcher), times shows on `clock` (likewise): a show lasts `showSeconds` (0: until the
    // person ends it); `lock` is how its end locks.
    void UseDesktop(DesktopSession& desktop, const Clock& clock, int32_t showSeconds, LockChoice lock);

    // The session's idle time reached the delay.
    void OnIdle();
    // When the running show's time is over, in the clock's milliseconds; nullopt when no
    // show runs or it has no end of its own.
    std::optional<uint64_t> ShowEnd() const;
    // Call when the clock reached ShowEnd (earlier calls do nothing): the show ends and
    // the screen is handed back to the desktop.
    void OnShowTimeOver();
    // The desktop blanked or locked the screen, or the session was locked: the show ends.
    void OnScreenTaken();
    // Copy `id` ended with `status` (its exit status, or 128 + the signal that ended it).
    void OnSaverExited(int32_t id, int status);
    // The watcher was asked to end (SIGTERM, SIGINT, SIGHUP).
    void OnEndRequested();

    State GetState() const { return state_; }
    bool Finished() const { return state_ == State::Finished; }
    // The ids of the copies that have not ended yet.
    std::vector<int32_t> Copies() const;

private:
    struct Copy {
        int32_t id;
        bool stopAsked;
    };
    void StopAll();
    void Report(const std::string& line) const;
    // The show's last copy is gone: the inhibitor goes.
    void ShowOver();
    uint64_t Now() const { return clock_ ? clock_->NowMilliseconds() : 0; }

    SaverLauncher& launcher_;
    int32_t idleSeconds_;
    std::function<void(const std::string&)> report_;
    State state_ = State::Watching;
    std::vector<Copy> copies_;
    DesktopSession* desktop_ = nullptr;
    const Clock* clock_ = nullptr;
    int32_t showSeconds_ = 0;
    LockChoice lock_ = LockChoice::AsDesktop;
    uint64_t showStart_ = 0;
    bool inhibited_ = false;
    bool handedBack_ = false;  // this show's end was the watcher's: no lock for it
    bool locked_ = false;      // this show's end locked the session already
};

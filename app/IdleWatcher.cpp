/*
 * Steps a state machine on the events its caller reports. OnIdle takes the inhibitor and starts
 * the copies; the end of the show time, a taken screen, the first copy to end or an end request
 * asks the remaining copies to stop. Stopping is a request, so Ending and Stopping last until
 * OnSaverExited has heard of the last copy; it then releases the inhibitor and goes back to
 * watching or finishes. UseDesktop must come before OnIdle for locks, inhibitor and show time to
 * play a part.
 */
#include "app/IdleWatcher.h"

#include <algorithm>
#include <limits>

int32_t IdleWatcher::ChooseDelay(int32_t given, std::optional<int32_t> desktop) {
    if (given > 0) return given;
    if (desktop && *desktop > 0) return *desktop;
    return kDefaultIdleSeconds;
}

std::optional<int32_t> IdleWatcher::ParseDelay(const char* text) {
    if (!text || !*text) return std::nullopt;
    int64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so value stays near ten times the int32_t maximum at most and
        // cannot overflow int64_t, however long the text.
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<int32_t>(value);
}

IdleWatcher::IdleWatcher(SaverLauncher& launcher, int32_t idleSeconds, std::function<void(const std::string&)> report)
    : launcher_(launcher), idleSeconds_(idleSeconds), report_(std::move(report)) {}

void IdleWatcher::Report(const std::string& line) const {
    if (report_) report_(line);
}

std::vector<int32_t> IdleWatcher::Copies() const {
    std::vector<int32_t> ids;
    for (const Copy& copy : copies_) ids.push_back(copy.id);
    return ids;
}

void IdleWatcher::UseDesktop(DesktopSession& desktop, const Clock& clock, int32_t showSeconds, LockChoice lock) {
    desktop_ = &desktop;
    clock_ = &clock;
    showSeconds_ = std::max(showSeconds, 0);
    lock_ = lock;
}

void IdleWatcher::OnIdle() {
    if (state_ != State::Watching) return;
    if (desktop_) {
        // A lock state that cannot be told counts as unlocked, so the show still starts.
        if (desktop_->Locked().value_or(false)) {
            Report("the session is locked: no show until it is unlocked and idle again");
            return;
        }
        // The desktop's blank stays off while the show runs: taken before the show comes,
        // so that the blank cannot come between.
        if (desktop_->Kind() != DesktopKind::Other) {
            inhibited_ = desktop_->Inhibit();
            // A missing inhibitor is reported but does not stop the show.
            if (!inhibited_) Report(desktop_->Name() + ": no idle inhibitor: " + desktop_->Error());
        }
    }
    // A count of 0 or less still starts one copy.
    const int32_t monitors = std::clamp(launcher_.MonitorCount(), 1, kMostMonitors);
    for (int32_t monitor = 0; monitor < monitors; ++monitor) {
        const int32_t id = launcher_.Start(monitor, monitors, idleSeconds_);
        // A monitor whose copy did not start is left out; the show runs with the others.
        if (id > 0) copies_.push_back({id, false});
    }
    if (copies_.empty()) {
        // No exit will ever be reported for this attempt, so the inhibitor must be released here.
        // The state is still Watching, and the next idle report tries again.
        ShowOver();
        Report("the saver could not be started");
        return;
    }
    state_ = State::Running;
    showStart_ = Now();
    handedBack_ = false;
    locked_ = false;
    Report("idle for " + std::to_string(idleSeconds_) + " s: the saver runs on " + std::to_string(copies_.size()) +
           (copies_.size() == 1 ? " monitor" : " monitors"));
}

std::optional<uint64_t> IdleWatcher::ShowEnd() const {
    if (state_ != State::Running || showSeconds_ <= 0 || !clock_) return std::nullopt;
    // Widened to 64 bits before the multiplication. A show of 600 s started at 5000 ends at
    // 605000.
    return showStart_ + static_cast<uint64_t>(showSeconds_) * 1000u;
}

void IdleWatcher::OnShowTimeOver() {
    const std::optional<uint64_t> end = ShowEnd();
    // Also covers a call after the show has ended, since ShowEnd is then nullopt.
    if (!end || Now() < *end) return;
    handedBack_ = true;
    Report("the show time is over: the screen goes back to the desktop");
    // The inhibitor goes and the desktop blanks over the show, then the show ends, so
    // the desktop never shows unguarded in between.
    if (inhibited_) {
        desktop_->Uninhibit();
        inhibited_ = false;
    }
    if (desktop_ && desktop_->Kind() != DesktopKind::Other && !desktop_->Blank())
        Report(desktop_->Name() + ": could not be asked to blank: " + desktop_->Error());
    StopAll();
    // The copies may still be running; until the last exit is reported, OnIdle starts nothing.
    state_ = State::Ending;
}

void IdleWatcher::OnScreenTaken() {
    if (state_ != State::Running) return;
    // Already blanked or locked: nothing to hand back, nothing to lock.
    handedBack_ = true;
    Report("the screen was blanked or the session locked: the show ends");
    StopAll();
    state_ = State::Ending;
}

void IdleWatcher::ShowOver() {
    // Makes repeated calls harmless, also after OnShowTimeOver has released the inhibitor.
    // inhibited_ is set only through desktop_, so the pointer is valid past this point.
    if (!inhibited_) return;
    desktop_->Uninhibit();
    inhibited_ = false;
}

void IdleWatcher::StopAll() {
    for (Copy& copy : copies_) {
        // Each copy is asked once. The mark also tells OnSaverExited that this end was requested,
        // so a death by signal then does not lock the session.
        if (copy.stopAsked) continue;
        copy.stopAsked = true;
        launcher_.Stop(copy.id);
    }
}

void IdleWatcher::OnSaverExited(int32_t id, int status) {
    const auto found = std::find_if(copies_.begin(), copies_.end(), [id](const Copy& c) { return c.id == id; });
    // An unknown id, or an exit reported twice, changes nothing.
    if (found == copies_.end()) return;
    // Read before the erase, which invalidates found.
    const bool asked = found->stopAsked;
    copies_.erase(found);
    // A copy that died by a signal could not lock as it would have: the watcher does.
    if (desktop_ && !asked && status > 128 && !handedBack_ && !locked_ && state_ == State::Running) {
        // Whole seconds, rounded down: 59999 ms count as 59. The idle time before the show is
        // taken to be the watcher's delay.
        const int64_t shown = static_cast<int64_t>((Now() - showStart_) / 1000u);
        if (DesktopRules::LockAtEnd(lock_, desktop_->Kind(), desktop_->LockSettings(), idleSeconds_, shown)) {
            // Set whatever Lock returns, so there is one attempt per show.
            locked_ = true;
            const bool done = desktop_->Lock();
            Report(done ? "the saver died: the session is locked, as its end would have"
                         : "the saver died: the session could not be locked: " + desktop_->Error());
        }
    }
    Report("the saver (" + std::to_string(id) + ") ended with status " + std::to_string(status));
    switch (state_) {
    case State::Running:
        // One monitor's copy ended: the others go too, so no monitor shows the desktop
        // while the user is back.
        StopAll();
        state_ = State::Ending;
        break;
    case State::Ending:
    case State::Stopping:
        break;
    case State::Watching:
    case State::Finished:
        return;
    }
    // Only the exit of the last copy gets past here, so the inhibitor holds for as long as any
    // copy runs.
    if (!copies_.empty()) return;
    ShowOver();
    state_ = state_ == State::Stopping ? State::Finished : State::Watching;
}

void IdleWatcher::OnEndRequested() {
    if (state_ == State::Finished) return;
    // Killed copies stay in the list; their exits arrive through OnSaverExited as usual, and the
    // last one sets Finished.
    if (state_ == State::Stopping) {
        // Asked again while the copies shut down: what is left ends at once.
        for (const Copy& copy : copies_) launcher_.Kill(copy.id);
        return;
    }
    // From Ending this asks nobody twice, but the state still moves to Stopping, so the last exit
    // finishes the watcher instead of returning it to watching.
    StopAll();
    if (copies_.empty()) ShowOver();
    // With no copy left to wait for, no exit would come to finish the watcher, so it finishes
    // here.
    state_ = copies_.empty() ? State::Finished : State::Stopping;
}

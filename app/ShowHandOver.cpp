/*
 * Follows one window from its creation to its destruction and decides at the end what to ask of
 * the desktop. CreateSaverWindow notes the window and its start time, WaitForEvents measures the
 * show time from there, and DestroyWindow runs HandOver before the inner window system removes the
 * window. The flag timeEnded_ links the last two: set, it leads to blanking; clear, to the lock
 * rule.
 */
#include "app/ShowHandOver.h"

#include <algorithm>

ShowHandOver::ShowHandOver(WindowSystem& inner, const Clock& clock, Options options)
    : inner_(inner), clock_(clock), options_(std::move(options)) {}

ShowHandOver::~ShowHandOver() = default;

void ShowHandOver::Report(const std::string& line) const {
    if (options_.report) options_.report(line);
}

void ShowHandOver::Warn(const std::string& line) const {
    if (options_.warn) options_.warn(line);
}

DesktopSession* ShowHandOver::Desktop() {
    // The flag is set before the factory runs and apart from its result, so a factory that gave
    // null is not asked again.
    if (!desktopMade_) {
        desktopMade_ = true;
        if (options_.desktop) desktop_ = options_.desktop();
    }
    return desktop_.get();
}

HWND ShowHandOver::CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) {
    const HWND window = inner_.CreateSaverWindow(utf8Title, width, height);
    // While a window is being followed, a further one is passed through without restarting the
    // show time.
    if (window && !window_) {
        window_ = window;
        shownAt_ = clock_.NowMilliseconds();
    }
    return window;
}

void ShowHandOver::WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) {
    // Once the time has ended the wait is passed on unchanged, so WM_CLOSE is added a single time.
    if (!window_ || options_.showSeconds <= 0 || timeEnded_) {
        inner_.WaitForEvents(deadlineMs, out);
        return;
    }
    // The cast comes before the multiplication to keep it in 64 bits. Shown at 5000 with
    // showSeconds 30, the show ends at 35000.
    const uint64_t end = shownAt_ + static_cast<uint64_t>(options_.showSeconds) * 1000u;
    // The earlier deadline wins, so that a distant or missing timer does not hold the wait past
    // the end of the show.
    inner_.WaitForEvents(std::min(deadlineMs, end), out);
    if (clock_.NowMilliseconds() < end) return;
    timeEnded_ = true;
    Report("the show time is over: the screen goes back to the desktop");
    Message close;
    close.hwnd = window_;
    close.message = WM_CLOSE;
    out.push_back(close);
}

void ShowHandOver::DestroyWindow(HWND window) {
    if (window && window == window_) {
        HandOver();
        window_ = nullptr;
    }
    inner_.DestroyWindow(window);
}

void ShowHandOver::HandOver() {
    if (timeEnded_) {
        DesktopSession* desktop = Desktop();
        if (!desktop || desktop->Kind() == DesktopKind::Other) return;
        if (desktop->Blank()) Report(desktop->Name() + " blanks the screen");
        else Warn(desktop->Name() + " could not be asked to blank: " + desktop->Error());
        return;
    }
    // The cheap conditions come first, so the desktop is not created when the choice is Never or
    // the person did not end the show.
    if (options_.lock == LockChoice::Never || !options_.personEnded || !options_.personEnded()) return;
    DesktopSession* desktop = Desktop();
    if (!desktop) return;
    // Whole seconds, rounded down: 61999 ms count as 61.
    const int64_t shown = static_cast<int64_t>((clock_.NowMilliseconds() - shownAt_) / 1000u);
    if (!DesktopRules::LockAtEnd(options_.lock, desktop->Kind(), desktop->LockSettings(), options_.idleAtStart, shown))
        return;
    if (!desktop->Lock()) {
        Warn(desktop->Name() + " could not lock the session: " + desktop->Error());
        return;
    }
    // The window stays over the desktop until the lock is there.
    const uint64_t limit = clock_.NowMilliseconds() + kConfirmLimitMs;
    for (;;) {
        // An unknown lock state counts as not locked, so the wait goes on.
        if (desktop->Locked().value_or(false)) {
            Report("the session is locked (" + desktop->Name() + ")");
            return;
        }
        // The limit is tested after the look, so at least one look is made even without a sleep
        // function, which would otherwise leave this loop spinning.
        if (clock_.NowMilliseconds() >= limit || !options_.sleep) break;
        options_.sleep(kConfirmPollMs);
    }
    Warn("the session was asked to lock (" + desktop->Name() + "), but the lock could not be confirmed");
}

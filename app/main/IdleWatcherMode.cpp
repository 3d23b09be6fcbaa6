#include "app/main/IdleWatcherMode.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "app/IdleWatcher.h"
#include "app/main/ChildSaverLauncher.h"
#include "app/main/CommandLine.h"
#include "app/main/IdleSourceChoice.h"
#include "app/DesktopRules.h"
#include "platform/dbus/DesktopSessionBus.h"
#include "platform/dbus/IdleInhibitorReadings.h"
#include "platform/dbus/LinuxPowerReadings.h"
#include "platform/dbus/ScreenSaverService.h"
#include "platform/posix/ChildProcesses.h"
#include "platform/posix/EndSignals.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/SystemClock.h"
#include "platform/x11/X11IdleSource.h"

namespace {

constexpr const char* kWatcherLockName = "LUMO Brivane Screen Saver idle watcher";

void Say(const std::string& line) { std::fprintf(stderr, "lumo-brivane: %s\n", line.c_str()); }

// The desktop's idle delay: where the desktop blanks and locks on its own (GNOME, KDE),
// a margin before its blank, so that the show is seen; elsewhere as the saver's power
// readings find it (the X server's screen-saver timeout); nullopt when none can be read.
std::optional<int32_t> DesktopDelay(DesktopSession& desktop, bool verbose) {
    if (desktop.Kind() != DesktopKind::Other) {
        const int32_t blank = desktop.LockSettings().idleDelaySeconds;
        if (verbose)
            Say(desktop.Name() + " blanks after " + std::to_string(blank) + " s of idle time" +
                (blank > 0 ? "" : " (never)"));
        if (blank > 0) return DesktopRules::DelayBeforeBlank(blank, true);
        return std::nullopt;
    }
    LinuxPowerOptions options;
    if (verbose) options.report = Say;
    LinuxPowerReadings readings(options);
    int32_t seconds = 0;
    if (!readings.GetScreenSaveTimeout(&seconds)) return std::nullopt;
    return seconds;
}

// How long the watcher waits for an idle source to appear: 60 s, or, as a test hook
// only, the milliseconds in $LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS (so that a test of the
// refusal need not wait a minute).
uint64_t SourceWaitMs() {
    constexpr uint64_t kWaitMs = 60000;
    const char* text = std::getenv("LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS");
    if (!text || !*text) return kWaitMs;
    char* rest = nullptr;
    const unsigned long long ms = std::strtoull(text, &rest, 10);
    return *rest == '\0' && text[0] != '-' ? ms : kWaitMs;
}

std::string Duration(uint64_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

int RunIdleWatcher(const CommandLine& cl) {
    // An end signal (caught from the first line of main on) ends the watcher through its
    // shut-down; a child's end wakes it too.
    ChildProcesses children;
    const int endFd = EndSignals::Descriptor();
    if (!children.Active() || endFd < 0) {
        Say("--on-idle: the end signals cannot be caught");
        return 1;
    }
    FlockInstanceLock lock;
    if (!lock.Acquire(kWatcherLockName)) {
        Say("--on-idle: another idle watcher is running");
        return 1;
    }
    if (cl.verbose && !lock.Problem().empty()) Say("--on-idle: runs without its lock: " + lock.Problem());
    // Programs that hold the screen saver off through org.freedesktop.ScreenSaver are
    // heard while the watcher runs, where nobody else serves it (the service's own thread
    // tells who inhibits). The X server's idle time knows no inhibitor: the X source asks
    // these readings at each sample.
    const auto tell = cl.verbose ? std::function<void(const std::string&)>(Say) : nullptr;
    ScreenSaverService screenSaver(tell);
    IdleInhibitorReadings inhibitors(&screenSaver, tell);
    // A watcher started with the session may come before its idle source: it waits for
    // one, and an end signal ends that wait as it ends the watcher.
    const uint64_t waitMs = SourceWaitMs();
    IdleSourceChoice choice = WaitForIdleSource(waitMs, endFd, [&cl, waitMs](const std::string& why) {
        if (cl.verbose && waitMs > 0)
            Say("--on-idle: waiting up to " + Duration(waitMs) + " for an idle source: " + why);
    });
    if (choice.endRequested) return 0;
    if (!choice.source) {
        Say("--on-idle found no idle source within " + Duration(waitMs) +
            " (it needs GNOME's idle monitor on the session bus, a Wayland compositor's idle notifier or an X "
            "display with the screen-saver extension): " + choice.why);
        return 3;
    }
    std::unique_ptr<IdleSource> source = std::move(choice.source);
    if (auto* x11 = dynamic_cast<X11IdleSource*>(source.get())) x11->HonourInhibitors(&inhibitors);
    DesktopSessionBus::Options desktopOptions;
    desktopOptions.watchScreen = true;
    DesktopSessionBus desktop(desktopOptions);
    const int32_t seconds = IdleWatcher::ChooseDelay(
        cl.onIdleSeconds, cl.onIdleSeconds > 0 ? std::nullopt : DesktopDelay(desktop, cl.verbose));
    if (!source->Watch(static_cast<uint64_t>(seconds) * 1000u)) {
        Say("--on-idle: " + source->Name() + " cannot watch: " + source->Error());
        return 1;
    }
    const int32_t showSeconds = DesktopRules::ShowSeconds(cl.showFor, seconds);
    if (cl.verbose) {
        Say("watching " + source->Name() + " for " + std::to_string(seconds) + " s of idle time");
        Say(showSeconds > 0 ? "a show lasts " + std::to_string(showSeconds) + " s, then the screen goes back to " +
                                  desktop.Name()
                            : "a show lasts until you return");
    }

    // Starts and ends are told with --verbose; failures always.
    ChildSaverLauncher launcher(children, cl.saverOptions, Say, cl.verbose);
    IdleWatcher watcher(launcher, seconds, [&cl](const std::string& line) {
        if (cl.verbose || line.find("could not") != std::string::npos) Say(line);
    });
    SystemClock clock;
    watcher.UseDesktop(desktop, clock, showSeconds, cl.lock);
    // Wakes the loop when the running show's time is over.
    const int showTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    const auto armShowTimer = [&] {
        if (showTimer < 0) return;
        itimerspec when{};
        if (const auto end = watcher.ShowEnd()) {
            const uint64_t now = clock.NowMilliseconds();
            const uint64_t left = *end > now ? *end - now : 0;
            when.it_value.tv_sec = static_cast<time_t>(left / 1000u);
            // A zero value would disarm the timer: what is due now fires at once.
            when.it_value.tv_nsec = static_cast<long>(left % 1000u) * 1000000L + 1;
        }
        ::timerfd_settime(showTimer, 0, &when, nullptr);
    };
    bool lost = false;
    // Each request to end counts, those that came while the watcher started included.
    const auto takeEndRequests = [&watcher] {
        int count = 0;
        if (EndSignals::Take(&count) != 0 && count == 0) count = 1;
        for (; count > 0; --count) watcher.OnEndRequested();
    };
    takeEndRequests();
    while (!watcher.Finished()) {
        if (lost) {
            children.WaitFor(endFd);
        } else {
            armShowTimer();
            switch (source->Wait({children.WakeFd(), endFd, desktop.EventDescriptor(), showTimer})) {
            case IdleSource::Wake::Idle:
                watcher.OnIdle();
                break;
            case IdleSource::Wake::Lost:
                // Nothing tells of idle time any more: the savers go and the watcher with
                // them, so that whatever started it can start it again.
                Say("--on-idle: " + source->Name() + " was lost: " + source->Error());
                lost = true;
                watcher.OnEndRequested();
                break;
            case IdleSource::Wake::Other:
                break;
            }
        }
        if (desktop.TakeScreenTaken()) watcher.OnScreenTaken();
        if (showTimer >= 0) {
            uint64_t expirations = 0;
            (void)!::read(showTimer, &expirations, sizeof expirations);
        }
        watcher.OnShowTimeOver();
        takeEndRequests();
        for (const ChildProcesses::Ended& ended : children.TakeEnded()) watcher.OnSaverExited(ended.pid, ended.status);
    }
    if (showTimer >= 0) ::close(showTimer);
    return lost ? 1 : 0;
}

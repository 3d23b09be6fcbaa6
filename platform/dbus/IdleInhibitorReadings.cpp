/*
 * Decides whether something in the session holds idle off. Present asks one source after another
 * and stops at the first that does: the in-process service if there is one, then the session
 * manager, then logind. The two bus readings turn their outcome into one line of text and pass it
 * to Tell with the record kept for that source, so repeated sampling reports changes rather than
 * every sample.
 */
#include "platform/dbus/IdleInhibitorReadings.h"

#include <algorithm>

#include "platform/dbus/PowerBus.h"
#include "platform/dbus/PowerInhibitors.h"
#include "platform/dbus/ScreenSaverService.h"

namespace {

constexpr PowerBusObject kLogind{"org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager"};
constexpr PowerBusObject kSessionManager{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                         "org.gnome.SessionManager"};

// `text` with control characters replaced, for one line of a report.
std::string Printable(std::string text) {
    // The cast keeps UTF-8 text whole: where char is signed, bytes from 0x80 up are negative and
    // would otherwise count as control characters. A newline becomes '?'.
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; },
                    '?');
    return text;
}

}  // namespace

// A caller can shorten the step limit but not raise it above kTimeout: 500 ms stays 500, 5000 ms
// becomes 2000.
IdleInhibitorReadings::IdleInhibitorReadings(ScreenSaverService* service,
                                             std::function<void(const std::string&)> report,
                                             std::chrono::milliseconds timeout)
    : service_(service), report_(std::move(report)), timeout_(std::min(timeout, kTimeout)) {}

void IdleInhibitorReadings::Tell(Told& told, const std::string& line) {
    if (line == told.line) return;
    // Stored even when nothing is reported, so the next sample compares against the latest
    // outcome.
    told.line = line;
    if (report_ && !line.empty()) report_(line);
}

bool IdleInhibitorReadings::SessionManagerHolds() {
    PowerBus session(PowerBus::Kind::Session, timeout_);
    const auto actions = session.GetUInt32(kSessionManager, "InhibitedActions");
    if (!actions) {
        Tell(sessionManager_, "idle inhibitors: the session manager cannot be asked, taken as holding nothing (" +
                                  Printable(session.Error()) + ")");
        return false;
    }
    const bool holds = PowerInhibitors::SessionHoldsIdle(*actions);
    if (holds) Tell(sessionManager_, "idle inhibitors: the session manager holds idle off");
    else Tell(sessionManager_, sessionManager_.line.empty() ? "" : "idle inhibitors: the session manager holds nothing");
    // The "holds nothing" line needs an earlier line to follow. A source that is quiet from the
    // start stays at the empty line and says nothing; one that held idle off, or could not be
    // asked, gets the change told once.
    return holds;
}

bool IdleInhibitorReadings::LogindHolds() {
    PowerBus system(PowerBus::Kind::System, timeout_);
    const auto inhibitors = system.ListInhibitors(kLogind);
    if (!inhibitors) {
        Tell(logind_, "idle inhibitors: logind cannot be asked, taken as holding nothing (" +
                          Printable(system.Error()) + ")");
        return false;
    }
    const PowerInhibitor* holding = PowerInhibitors::HoldingIdle(*inhibitors);
    if (holding) Tell(logind_, "idle inhibitors: " + Printable(holding->who) + " holds idle off through logind: " +
                                   Printable(holding->why));
    else Tell(logind_, logind_.line.empty() ? "" : "idle inhibitors: logind holds nothing");
    return holding != nullptr;
}

bool IdleInhibitorReadings::Present() {
    if (service_) {
        service_->TakeWake();
        // Told by the service itself, as it comes.
        if (service_->Inhibited()) return true;
    }
    // The first that holds idle off is enough; the others are asked at a later sample.
    return SessionManagerHolds() || LogindHolds();
}

// Without a service there is no descriptor to wait on; poll skips negative ones.
int IdleInhibitorReadings::WakeFd() const { return service_ ? service_->WakeFd() : -1; }

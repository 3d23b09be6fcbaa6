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

void IdleWatcher::OnIdle() {
    if (state_ != State::Watching) return;
    const int32_t monitors = std::clamp(launcher_.MonitorCount(), 1, kMostMonitors);
    for (int32_t monitor = 0; monitor < monitors; ++monitor) {
        const int32_t id = launcher_.Start(monitor, monitors, idleSeconds_);
        if (id > 0) copies_.push_back({id, false});
    }
    if (copies_.empty()) {
        Report("the saver could not be started");
        return;
    }
    state_ = State::Running;
    Report("idle for " + std::to_string(idleSeconds_) + " s: the saver runs on " + std::to_string(copies_.size()) +
           (copies_.size() == 1 ? " monitor" : " monitors"));
}

void IdleWatcher::StopAll() {
    for (Copy& copy : copies_) {
        if (copy.stopAsked) continue;
        copy.stopAsked = true;
        launcher_.Stop(copy.id);
    }
}

void IdleWatcher::OnSaverExited(int32_t id, int status) {
    const auto found = std::find_if(copies_.begin(), copies_.end(), [id](const Copy& c) { return c.id == id; });
    if (found == copies_.end()) return;
    copies_.erase(found);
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
    if (!copies_.empty()) return;
    state_ = state_ == State::Stopping ? State::Finished : State::Watching;
}

void IdleWatcher::OnEndRequested() {
    if (state_ == State::Finished) return;
    if (state_ == State::Stopping) {
        // Asked again while the copies shut down: what is left ends at once.
        for (const Copy& copy : copies_) launcher_.Kill(copy.id);
        return;
    }
    StopAll();
    state_ = copies_.empty() ? State::Finished : State::Stopping;
}

/*
 * Decides from plain values how the show's timing and its end fit the desktop's own blank and
 * lock. Two builders turn raw input, config text or optional numbers, into a DesktopLockSettings
 * whose missing or out-of-range delays have become defaults. The lock decision then weighs those
 * settings against the user's choice, the desktop kind and the total idle time. No state is kept
 * between calls.
 */
#include "app/DesktopRules.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace DesktopRules {

namespace {

// The casts to unsigned char matter: isspace is undefined for negative char values, which bytes
// above 127 can be.
std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number of at most 9 digits, optionally signed.
std::optional<int64_t> Number(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // A lone sign leaves no digits and is refused. Nine digits keep both the loop below and a
    // later multiplication by 60 far inside int64_t.
    if (at == text.size() || text.size() - at > 9) return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

std::optional<bool> Boolean(const std::string& text) {
    const std::string value = Lower(text);
    if (value == "true" || value == "1" || value == "yes" || value == "on") return true;
    if (value == "false" || value == "0" || value == "no" || value == "off") return false;
    return std::nullopt;
}

}  // namespace

int32_t DelayBeforeBlank(int32_t desktopDelay, bool blanks) {
    if (!blanks || desktopDelay <= 0) return desktopDelay;
    // The branches meet without a jump: 19 s gives 19 - 9 = 10 and 20 s gives 20 - 10 = 10. A
    // delay of 1 s gives 1 - 0 = 1.
    const int32_t before = desktopDelay < kShortDelay ? desktopDelay - desktopDelay / 2 : desktopDelay - kMargin;
    return std::max(before, 1);
}

int32_t ShowSeconds(std::optional<int32_t> given, int32_t watcherDelay) {
    if (given) return std::max(*given, 0);
    return std::max(watcherDelay, 0);
}

bool WouldHaveLocked(DesktopKind kind, const DesktopLockSettings& settings, int64_t idleSeconds) {
    if (!settings.lockEnabled || settings.idleDelaySeconds <= 0) return false;
    switch (kind) {
    case DesktopKind::Gnome:
        // Widened before the addition, so two large int32_t delays cannot overflow. With an idle
        // delay of 300 and a lock delay of 30 this turns true at 330.
        return idleSeconds >= static_cast<int64_t>(settings.idleDelaySeconds) + settings.lockDelaySeconds;
    case DesktopKind::Kde:
        // The lock delay plays no part here; reaching the timeout is enough.
        return idleSeconds >= settings.idleDelaySeconds;
    case DesktopKind::Other:
        return false;
    }
    return false;
}

bool LockAtEnd(LockChoice choice, DesktopKind kind, const DesktopLockSettings& settings, int64_t idleAtStart,
               int64_t shownSeconds) {
    switch (choice) {
    case LockChoice::Always:
        return true;
    case LockChoice::Never:
        return false;
    case LockChoice::AsDesktop:
        break;
    }
    // Negative times count as 0. With 300 s idle before the show and 120 s of it, the total is 420
    // s, which passes a GNOME blank at 300 s plus a lock delay of 60 s.
    return WouldHaveLocked(kind, settings, std::max<int64_t>(idleAtStart, 0) + std::max<int64_t>(shownSeconds, 0));
}

DesktopLockSettings ParseKdeLockerSettings(const std::string& text) {
    std::optional<int64_t> timeout;
    std::optional<bool> autolock;
    std::istringstream lines(text);
    std::string line;
    bool inDaemon = false;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // "[Daemon]", also with KDE's markers after it ("[Daemon][$i]").
            const size_t close = line.find(']');
            // For "[Daemon][$i]" close is 7, so the 6 characters between the first brackets are
            // compared. A header without a closing bracket also ends the group, so its keys are
            // not taken for Daemon's.
            inDaemon = close != std::string::npos && line.substr(1, close - 1) == "Daemon";
            continue;
        }
        if (!inDaemon) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        // "Timeout[$i]" is Timeout, fixed by the administrator.
        if (const size_t marker = key.find("[$"); marker != std::string::npos) key = Trim(key.substr(0, marker));
        const std::string value = Trim(line.substr(eq + 1));
        // The last line for a key wins, even when its value cannot be parsed: the optional is then
        // emptied and the default applies.
        if (key == "Timeout") timeout = Number(value);
        else if (key == "Autolock") autolock = Boolean(value);
    }
    DesktopLockSettings settings;
    // The range is checked before the cast below, so the result fits int32_t. The largest timeout
    // taken is 10080 minutes (604800 s); 0, negative values and 10081 all become 5 minutes.
    const int64_t minutes = timeout && *timeout >= 1 && *timeout * 60 <= kLongestDelay ? *timeout
                                                                                       : kKdeDefaultTimeoutMinutes;
    settings.idleDelaySeconds = static_cast<int32_t>(minutes * 60);
    settings.lockEnabled = autolock.value_or(true);
    settings.lockDelaySeconds = 0;
    return settings;
}

DesktopLockSettings GnomeLockSettings(std::optional<int64_t> idleDelay, std::optional<bool> lockEnabled,
                                      std::optional<int64_t> lockDelay) {
    DesktopLockSettings settings;
    // Unlike the KDE timeout, 0 is accepted here and kept: WouldHaveLocked then answers false
    // whatever the idle time.
    settings.idleDelaySeconds = idleDelay && *idleDelay >= 0 && *idleDelay <= kLongestDelay
                                    ? static_cast<int32_t>(*idleDelay)
                                    : kGnomeDefaultIdleDelay;
    settings.lockEnabled = lockEnabled.value_or(true);
    settings.lockDelaySeconds =
        lockDelay && *lockDelay >= 0 && *lockDelay <= kLongestDelay ? static_cast<int32_t>(*lockDelay) : 0;
    return settings;
}

}  // namespace DesktopRules

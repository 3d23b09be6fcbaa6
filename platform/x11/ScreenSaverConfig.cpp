/*
 * Finds the idle timeout in the settings text and turns it into seconds. ReadTimeout loads the
 * whole file and hands it to TimeoutFromText, which walks the lines and passes the value of a
 * matching one to ParseDuration. A failure at any stage comes back as nullopt, so a caller cannot
 * tell an unreadable file from a bad value. No state is kept between calls.
 */
#include "platform/x11/ScreenSaverConfig.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Nine digits at most keep the later arithmetic far inside 64 bits: 999999999 hours are about
// 3.6e12 seconds. A sign or an inner blank makes the whole part invalid.
std::optional<int64_t> Number(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string ScreenSaverConfig::DefaultPath() {
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? home : "";
    if (folder.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) folder = entry->pw_dir;
    }
    if (folder.empty()) return {};
    return folder + "/.xscreensaver";
}

std::optional<int32_t> ScreenSaverConfig::ReadTimeout(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return TimeoutFromText(text.str());
}

std::optional<int32_t> ScreenSaverConfig::TimeoutFromText(std::string_view text) {
    std::optional<int32_t> timeout;
    bool found = false;
    size_t start = 0;
    bool continued = false;  // the line before ended with a backslash: this one belongs to it
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const bool wasContinued = continued;
        // Worked out before any line is skipped, so a run of continued lines, or a comment ending
        // in a backslash, carries on to the next line.
        continued = !Trim(line).empty() && Trim(line).back() == '\\';
        start = end + 1;
        if (wasContinued) continue;
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#' || content.front() == '!') continue;
        const auto colon = content.find(':');
        if (colon == std::string_view::npos || Trim(content.substr(0, colon)) != "timeout") continue;
        found = true;
        // A value that does not parse also replaces an earlier good one: "timeout: 5" followed by
        // "timeout: x" gives nullopt.
        timeout = ParseDuration(Trim(content.substr(colon + 1)));
    }
    return found ? timeout : std::nullopt;
}

// Splits at the colons and picks the units by the number of parts: "0:10:00" and "10" both give
// 600, "1:30" gives 90. An empty value is one empty part, which Number rejects.
std::optional<int32_t> ScreenSaverConfig::ParseDuration(std::string_view value) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = value.find(':', start);
        parts.push_back(Trim(value.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                                : colon - start)));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    std::vector<int64_t> numbers;
    for (std::string_view part : parts) {
        const auto number = Number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    int64_t seconds = 0;
    if (numbers.size() == 1) {
        seconds = numbers[0] * 60;  // whole minutes
    } else if (numbers.size() == 2) {
        if (numbers[1] >= 60) return std::nullopt;
        seconds = numbers[0] * 60 + numbers[1];
    } else if (numbers.size() == 3) {
        if (numbers[1] >= 60 || numbers[2] >= 60) return std::nullopt;
        seconds = numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    } else {
        return std::nullopt;
    }
    // Reachable despite the digit limit: 999999999 minutes are 59999999940 seconds, too many for
    // 32 bits.
    if (seconds > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(seconds);
}

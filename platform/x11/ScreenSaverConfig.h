// xscreensaver's settings file (~/.xscreensaver): the idle time after which the daemon
// starts its screen saver. Lines are "name: value"; the timeout is written as
// "timeout:\t0:10:00" (H:MM:SS), and xscreensaver also takes "M:SS" or whole minutes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ScreenSaverConfig final {
public:
    // The daemon's own timeout when its file names none.
    static constexpr int32_t kDefaultTimeoutSeconds = 600;

    // ".xscreensaver" in $HOME (else in the home folder of the password database); empty
    // when there is no home folder.
    static std::string DefaultPath();
    // The timeout in seconds of the file at `path`; nullopt when the file cannot be read,
    // names no timeout, or names one xscreensaver would not take.
    static std::optional<int32_t> ReadTimeout(const std::string& path);
    // The same from the file's text; the last "timeout:" line counts.
    static std::optional<int32_t> TimeoutFromText(std::string_view text);
    // "H:MM:SS", "M:SS" or whole minutes in seconds; nullopt for anything else.
    static std::optional<int32_t> ParseDuration(std::string_view value);
};

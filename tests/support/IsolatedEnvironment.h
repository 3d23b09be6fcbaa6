// The environment a whole-saver test runs the program in, so that nothing of this
// machine or its user is reached: its own (or no) buses, settings in memory, temporary
// XDG folders, a test audio sink and a private display.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace IsolatedEnvironment {

using Variables = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kNoBus = "unix:path=/nonexistent";

// Every XDG folder under `home` (the runtime folder apart), the buses given.
inline Variables Make(const std::string& home, const std::string& runtime, const std::string& systemBus,
                      const std::string& sessionBus, const std::string& audioSink, const std::string& display) {
    return {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus},
            {"DBUS_SESSION_BUS_ADDRESS", sessionBus},
            {"GSETTINGS_BACKEND", "memory"},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_DATA_DIRS", home + "/shared"},
            {"XDG_CACHE_HOME", home + "/cache"},
            {"XDG_RUNTIME_DIR", runtime},
            {"LUMO_BRIVANE_AUDIO_SINK", audioSink},
            {"DISPLAY", display}};
}

// Why `variables` could reach something of this machine, or "" when they cannot: every
// variable set, every XDG folder under `home` or the runtime folder, every bus
// `privateBus` or none.
inline std::string Problem(const Variables& variables, const std::string& home, const std::string& runtime,
                           const std::string& privateBus) {
    for (const auto& [name, value] : variables) {
        if (value.empty()) return name + " is not set";
        if (name.rfind("XDG_", 0) == 0 && value.rfind(home, 0) != 0 && value != runtime)
            return name + "=" + value + " is no folder of the test";
        if (name.rfind("DBUS_", 0) == 0 && value != kNoBus && value != privateBus)
            return name + "=" + value + " is no bus of the test";
    }
    return "";
}

// In a forked child: sets `variables`, sends standard error to `log` and runs `program`
// with `arguments`. Does not return.
[[noreturn]] inline void Exec(const Variables& variables, const std::string& program,
                              const std::vector<std::string>& arguments, const std::string& log) {
    for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    if (std::FILE* file = std::freopen(log.c_str(), "w", stderr)) (void)file;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace IsolatedEnvironment

// What every fault test checks of a program that ran: no sanitizer report in what it
// wrote to standard error, and the settings file whole (absent, or every line a group,
// a comment or a "name=number" value, with no temporary file of a replacement left).
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace SaverChecks {

// The first line of a sanitizer's report in `errors`, or "" when there is none.
inline std::string SanitizerReport(const std::string& errors) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "WARNING: ThreadSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"}) {
        const size_t at = errors.find(mark);
        if (at == std::string::npos) continue;
        const size_t start = errors.rfind('\n', at);
        const size_t begin = start == std::string::npos ? 0 : start + 1;
        return errors.substr(begin, errors.find('\n', at) - begin);
    }
    return "";
}

// Whether `line` is a whole line of a settings file.
inline bool IsSettingsLine(const std::string& line) {
    if (line.empty() || line[0] == '#' || line == "[settings]") return true;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    const std::string value = line.substr(equals + 1);
    if (value.empty()) return false;
    for (size_t i = 0; i < value.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(value[i])) || (i == 0 && value[i] == '-'))) return false;
    return true;
}

// Why the settings in `folder` (the "lumo-brivane" configuration folder) are not whole,
// or "" when they are.
inline std::string SettingsProblem(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(folder, ec)) return "";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "settings.ini" && name != "settings.ini.lock" && name.rfind("settings.ini.unreadable", 0) != 0)
            return "a file left behind: " + name;
    }
    const std::string path = folder + "/settings.ini";
    if (!fs::exists(path, ec)) return "";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    if (!all.empty() && all.back() != '\n') return "settings.ini ends mid-line:\n" + all;
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line))
        if (!IsSettingsLine(line)) return "settings.ini has a broken line \"" + line + "\":\n" + all;
    return "";
}

}  // namespace SaverChecks

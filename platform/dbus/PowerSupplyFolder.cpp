/*
 * Derives the power source from one pass over the supply folders, gathering four flags and ranking
 * them only at the end, so the order of the entries does not matter.
 */
#include "platform/dbus/PowerSupplyFolder.h"

#include <filesystem>
#include <fstream>

#include "platform/PowerReadings.h"

namespace {

// The first line of a sysfs attribute without surrounding blanks; empty when unreadable.
std::string Attribute(const std::filesystem::path& supply, const char* name) {
    std::ifstream in(supply / name);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

}  // namespace

PowerSupplyFolder::PowerSupplyFolder(std::string path) : path_(std::move(path)) {}

std::optional<uint8_t> PowerSupplyFolder::AcLineStatus() const {
    std::error_code error;
    std::filesystem::directory_iterator entries(path_, error);
    if (error) return std::nullopt;
    bool externalOnline = false;
    bool battery = false;
    bool charging = false;
    bool unreadable = false;  // a battery of the system whose status cannot be read
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path supply = entries->path();
        // Skipped before its type is looked at, so a charging headset cannot count as system
        // power.
        if (Attribute(supply, "scope") == "Device") continue;
        const std::string type = Attribute(supply, "type");
        // The prefix test accepts any type that starts with "USB", such as "USB_C".
        if (type == "Mains" || type.rfind("USB", 0) == 0) {
            externalOnline = externalOnline || Attribute(supply, "online") == "1";
        } else if (type == "Battery" && Attribute(supply, "present") != "0") {
            const std::string status = Attribute(supply, "status");
            // A missing "present" file reads as empty, not "0", so such a battery counts as
            // present.
            battery = true;
            charging = charging || status == "Charging";
            unreadable = unreadable || status.empty();
        }
    }
    // Evidence of external power outranks an unreadable battery, and that outranks a readable one:
    // "Discharging" beside an empty status gives AC_LINE_UNKNOWN, since the silent battery might
    // be charging.
    if (externalOnline || charging) return AC_LINE_ONLINE;
    if (unreadable) return AC_LINE_UNKNOWN;
    if (battery) return AC_LINE_OFFLINE;
    // No battery at all: a desktop, which runs on mains.
    return AC_LINE_ONLINE;
}

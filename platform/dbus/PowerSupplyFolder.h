// The power source as the kernel's power-supply class (/sys/class/power_supply) shows
// it, for when UPower does not answer. Each supply is a folder with a "type" file
// ("Mains", "USB...", "Battery", ...), "online" for external supplies, and "scope"
// ("Device" for the battery of a mouse or headset, which says nothing of the system's
// power).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class PowerSupplyFolder final {
public:
    explicit PowerSupplyFolder(std::string path);

    // AC_LINE_ONLINE when a mains or USB supply of the system is online or one of its
    // batteries is charging; else AC_LINE_UNKNOWN when a battery of the system has no
    // readable status; else AC_LINE_OFFLINE when the system has a battery present; else
    // AC_LINE_ONLINE (no battery at all: a desktop on mains). nullopt when the folder
    // cannot be read at all.
    std::optional<uint8_t> AcLineStatus() const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

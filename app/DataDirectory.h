// Finds the host folder that stands in for the saver's data directory.
#pragma once

#include <functional>
#include <string>

struct DataDirectorySources {
    std::string commandLine;          // --data-dir, empty when not given
    std::string executablePath;       // the running program, for an installed prefix
    std::string uninstalledDataDir;   // the demo data of an uninstalled build
    // Environment lookup; null means not set.
    std::function<const char*(const char*)> getenv;
};

// The first of: --data-dir; $LUMO_BRIVANE_DATA; $XDG_DATA_HOME/lumo-brivane; each
// $XDG_DATA_DIRS entry + /lumo-brivane; share/lumo-brivane of the installed prefix; the
// uninstalled demo data. --data-dir and $LUMO_BRIVANE_DATA are taken as given; the
// others only when they hold a scenescript.txt. Empty when none qualifies.
std::string FindDataDirectory(const DataDirectorySources& sources);

// Finds the settings-dialog module of this program and makes its window.
#pragma once

#include <memory>
#include <string>

#include "platform/SettingsDialogWindow.h"

class SettingsDialogLoader {
public:
    // Where the module of the program at `executable` (its resolved path) is: beside it
    // when it runs from the build folder `buildDir` (the same folder, however named),
    // else in `moduleDir` taken relative to the program's folder (an installed program:
    // "../lib/lumo-brivane" for bin/ and lib/lumo-brivane/). Only these two places: no
    // environment variable chooses which code is loaded. Empty when `executable` is
    // empty (the program's place is unknown).
    static std::string ModulePath(const std::string& executable, const std::string& buildDir,
                                  const std::string& moduleDir);

    // Loads the module at `modulePath` and makes the window with the translations of
    // `localeDir` and the icon at `iconPath` (see lumo_brivane_create_settings_dialog).
    // Null, with a one-line reason in `error`, when the module is missing, cannot be
    // loaded or refuses (no display among the reasons). Main thread; once per process.
    static std::unique_ptr<SettingsDialogWindow> CreateWindow(const std::string& modulePath,
                                                              const std::string& localeDir,
                                                              const std::string& iconPath, std::string* error);
};

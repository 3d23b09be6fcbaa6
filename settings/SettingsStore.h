// The saver's eight per-user settings under their one key. Every reader opens a store of
// its own for as long as it needs it; nothing is cached, so what one run saves is what
// the next run reads. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "settings/RegistryKey.h"

class SettingsStore : public RegistryKey {
public:
    static constexpr const char* kSubKey = "Software\\Ostrel Corporation\\LUMO Brivane Screen Saver";

    // Opens (creating) the key; a failure leaves the store without one: every read then
    // gives its default and nothing is written.
    explicit SettingsStore(Registry* registry);

    // The stored value, or `defaultValue` when there is none or it is no single
    // unsigned 32-bit number, in which case the default is stored at once (whether that
    // works is not looked at). Values outside the ranges the program produces are
    // returned as stored.
    uint32_t ReadValue(const std::string& name, uint32_t defaultValue);
    // Stores `value` under `name`; ERROR_SUCCESS or the failure.
    LSTATUS WriteValue(const std::string& name, uint32_t value);
};

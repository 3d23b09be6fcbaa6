/*
 * Opens one per-user registry key on construction and reads numbers from it, storing the caller's
 * default whenever a read does not succeed.
 */
#include "settings/SettingsStore.h"

SettingsStore::SettingsStore(Registry* registry) : RegistryKey(registry) {
    Open(RegistryRoot::CurrentUser, kSubKey);
}

uint32_t SettingsStore::ReadValue(const std::string& name, uint32_t defaultValue) {
    uint32_t value = 0;
    if (QueryDword(name, &value) == ERROR_SUCCESS) return value;
    WriteValue(name, defaultValue);
    return defaultValue;
}

LSTATUS SettingsStore::WriteValue(const std::string& name, uint32_t value) { return SetDword(name, value); }

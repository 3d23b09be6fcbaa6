// Read access to the per-user settings for the saver start-up: open the store, read a
// value with its default (a missing value reads as the default), close the store.
#pragma once

#include <cstdint>
#include <string>

class SettingsReader {
public:
    virtual ~SettingsReader() = default;
    virtual void Open() = 0;
    // The stored value `name`, or `defaultValue` when there is none. Never fails.
    virtual uint32_t ReadValue(const std::string& name, uint32_t defaultValue) = 0;
    // Closes the store; closing a closed store does nothing.
    virtual void Close() = 0;
};

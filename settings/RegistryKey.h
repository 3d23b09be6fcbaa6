// One open key of the per-user store, or none when opening failed or the key has been
// closed: open a sub-key under a root, read a value as one unsigned 32-bit number, write
// one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Registry.h"

class RegistryKey {
public:
    // `registry` (may be null: no key ever opens) must outlive the key.
    explicit RegistryKey(Registry* registry);
    // Closes the key.
    virtual ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens `subKey` under `root`, creating it when absent; a failure leaves no key.
    LSTATUS Open(RegistryRoot root, const std::string& subKey);
    // Closes the key if it is open; closing again does nothing.
    void CloseKey();
    bool IsOpen() const { return handle_ != nullptr; }

    // The value `name` into `*value` (written on success only).
    LSTATUS QueryDword(const std::string& name, uint32_t* value);
    // Stores `value` under `name`.
    LSTATUS SetDword(const std::string& name, uint32_t value);

private:
    Registry* registry_;
    std::unique_ptr<RegistryHandle> handle_;
};

// A per-user store in memory: keys by name, each value either one unsigned 32-bit
// number or something else (a text, as another program might leave). Opening can be made
// to fail, and so can writing; every call is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "platform/fake/CallLog.h"

struct FakeRegistryValue {
    std::optional<uint32_t> number;  // none: the value is no single number
    std::string text;                // what it holds otherwise
};

struct FakeRegistryState {
    std::map<std::string, std::map<std::string, FakeRegistryValue>> keys;
    bool createFails = false;
    bool writeFails = false;
    CallLog log;

    // The number stored under `name` of the settings key, if it is one.
    std::optional<uint32_t> Number(const std::string& subKey, const std::string& name) const;
};

class FakeRegistry final : public Registry {
public:
    FakeRegistryState state;

    LSTATUS CreateKey(RegistryRoot root, const std::string& subKey, std::unique_ptr<RegistryHandle>* key) override;
};

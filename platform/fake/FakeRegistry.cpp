/*
 * Keeps registry keys in a map inside FakeRegistry; CreateKey hands out handles that read and
 * write that same map. A handle holds only a reference to the state and the key's name, so what it
 * writes remains after it closes, and the FakeRegistry must outlive it.
 */
#include "platform/fake/FakeRegistry.h"

namespace {

class FakeRegistryHandle final : public RegistryHandle {
public:
    FakeRegistryHandle(FakeRegistryState& state, std::string subKey) : state_(state), subKey_(std::move(subKey)) {}
    ~FakeRegistryHandle() override { state_.log.Add("Close"); }

    LSTATUS QueryValue(const std::string& name, uint32_t* value) override {
        state_.log.Add("Query " + name);
        auto& values = state_.keys[subKey_];
        auto it = values.find(name);
        if (it == values.end()) return ERROR_FILE_NOT_FOUND;
        // A value that holds text gets a different error from a missing one; *value is left
        // untouched in both cases.
        if (!it->second.number) return ERROR_INVALID_DATA;
        *value = *it->second.number;
        return ERROR_SUCCESS;
    }
    LSTATUS SetValue(const std::string& name, uint32_t value) override {
        state_.log.Add("Set " + name + " " + std::to_string(value));
        // A failing write is logged but keeps the old value.
        if (state_.writeFails) return ERROR_WRITE_FAULT;
        state_.keys[subKey_][name] = FakeRegistryValue{value, {}};
        return ERROR_SUCCESS;
    }

private:
    FakeRegistryState& state_;
    std::string subKey_;
};

}  // namespace

std::optional<uint32_t> FakeRegistryState::Number(const std::string& subKey, const std::string& name) const {
    auto key = keys.find(subKey);
    if (key == keys.end()) return std::nullopt;
    auto it = key->second.find(name);
    if (it == key->second.end()) return std::nullopt;
    return it->second.number;
}

LSTATUS FakeRegistry::CreateKey(RegistryRoot, const std::string& subKey, std::unique_ptr<RegistryHandle>* key) {
    state.log.Add("CreateKey " + subKey);
    if (state.createFails) return ERROR_ACCESS_DENIED;
    // Indexing adds an empty key when there is none and keeps the values of an existing one.
    state.keys[subKey];
    *key = std::make_unique<FakeRegistryHandle>(state, subKey);
    return ERROR_SUCCESS;
}

// The saver's settings reader on the per-user store: Open opens a store of its own,
// Close closes it.
#pragma once

#include <memory>

#include "app/SettingsReader.h"
#include "settings/SettingsStore.h"

class StoreSettingsReader final : public SettingsReader {
public:
    // `registry` (may be null: every value its default) must outlive the reader.
    explicit StoreSettingsReader(Registry* registry) : registry_(registry) {}

    void Open() override { store_ = std::make_unique<SettingsStore>(registry_); }
    // The stored value, or the default (stored on the way). Without Open, the default.
    uint32_t ReadValue(const std::string& name, uint32_t defaultValue) override {
        return store_ ? store_->ReadValue(name, defaultValue) : defaultValue;
    }
    void Close() override { store_.reset(); }

private:
    Registry* registry_;
    std::unique_ptr<SettingsStore> store_;
};

// The settings until the saver has its settings store: every value reads as its default.
#pragma once

#include "app/SettingsReader.h"

class DefaultSettingsReader final : public SettingsReader {
public:
    void Open() override {}
    uint32_t ReadValue(const std::string&, uint32_t defaultValue) override { return defaultValue; }
    void Close() override {}
};

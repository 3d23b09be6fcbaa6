// Settings for tests: values in memory, open state, and a record of the calls. A value
// read that is missing reads as its default and is stored, as the real store does.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/SettingsReader.h"
#include "platform/fake/CallLog.h"

class FakeSettingsReader final : public SettingsReader {
public:
    explicit FakeSettingsReader(CallLog* log = nullptr) : log_(log) {}
    void Open() override;
    uint32_t ReadValue(const std::string& name, uint32_t defaultValue) override;
    void Close() override;

    std::map<std::string, uint32_t> values;
    bool open = false;

private:
    void Record(const std::string& call);
    CallLog* log_;
};

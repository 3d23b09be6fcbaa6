/*
 * Serves settings from a map while open, and passes each call to the log if one was given.
 */
#include "platform/fake/FakeSettingsReader.h"

void FakeSettingsReader::Record(const std::string& call) {
    if (log_) log_->Add(call);
}

void FakeSettingsReader::Open() {
    Record("OpenSettings");
    open = true;
}

uint32_t FakeSettingsReader::ReadValue(const std::string& name, uint32_t defaultValue) {
    Record("ReadValue " + name + " " + std::to_string(defaultValue));
    // A closed store neither looks up nor saves: with 5 stored and a default of 3, this returns 3.
    if (!open) return defaultValue;
    const auto it = values.find(name);
    if (it != values.end()) return it->second;
    values[name] = defaultValue;
    return defaultValue;
}

void FakeSettingsReader::Close() {
    Record("CloseSettings");
    open = false;
}

/*
 * Answers from a state object it only refers to, so a value set here is still there for the next
 * controls made over the same state. A journal is optional, and refused calls are entered too.
 */
#include "platform/fake/FakeCameraControls.h"

FakeCameraControls::~FakeCameraControls() {
    if (state_.log) state_.log->Add("Release procAmp");
}

HRESULT FakeCameraControls::Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) {
    if (state_.log) state_.log->Add("Get " + std::to_string(property));
    auto it = state_.properties.find(property);
    if (it == state_.properties.end() || !value || !flags) return E_FAIL;
    *value = it->second.value;
    *flags = it->second.flags;
    return S_OK;
}

HRESULT FakeCameraControls::Set(VideoProcAmpProperty property, int32_t value, int32_t flags) {
    if (state_.log)
        state_.log->Add("Set " + std::to_string(property) + " " + std::to_string(value) + " " + std::to_string(flags));
    auto it = state_.properties.find(property);
    // Looking up with find keeps an unsupported property from being added.
    if (it == state_.properties.end() || it->second.setFails) return E_FAIL;
    it->second.value = value;
    it->second.flags = flags;
    return S_OK;
}

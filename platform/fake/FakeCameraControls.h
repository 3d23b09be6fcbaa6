// Picture controls kept in memory: each property the camera has, with its value and
// flags; a setter's value comes back from the getter. Every call is recorded.
#pragma once

#include <map>
#include <string>

#include "platform/CameraControls.h"
#include "platform/fake/CallLog.h"

struct FakeCameraProperty {
    int32_t value = 0;
    int32_t flags = VideoProcAmp_Flags_Manual;
    bool setFails = false;  // Set answers E_FAIL and changes nothing
};

struct FakeCameraControlsState {
    std::map<VideoProcAmpProperty, FakeCameraProperty> properties;  // absent: not supported
    CallLog* log = nullptr;
};

class FakeCameraControls final : public CameraControls {
public:
    // `state` must outlive the controls.
    explicit FakeCameraControls(FakeCameraControlsState& state) : state_(state) {}
    ~FakeCameraControls() override;

    HRESULT Get(VideoProcAmpProperty property, int32_t* value, int32_t* flags) override;
    HRESULT Set(VideoProcAmpProperty property, int32_t value, int32_t flags) override;

private:
    FakeCameraControlsState& state_;
};

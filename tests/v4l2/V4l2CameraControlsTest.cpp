#include "platform/v4l2/V4l2CameraControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/CaptureTypes.h"
#include "platform/v4l2/FakeV4l2Device.h"
#include "platform/v4l2/V4l2ControlIds.h"

namespace {

using namespace v4l2ids;

constexpr int32_t kManual = VideoProcAmp_Flags_Manual;
constexpr int32_t kAuto = VideoProcAmp_Flags_Auto;
constexpr int32_t kUntouched = -12345;

std::vector<uint32_t> AutoSwitches() { return {kAutoWhiteBalance, kHueAuto, kAutoGain}; }

// A webcam as a typical UVC driver shows it, every automatic mode off, each control at a
// value of its own.
FakeV4l2Device* MakeCamera(FakeV4l2Device& fake) {
    fake.controls = {
        {.id = kBrightness, .minimum = -64, .maximum = 64, .step = 1, .value = 10},
        {.id = kContrast, .minimum = 0, .maximum = 64, .step = 1, .defaultValue = 32, .value = 33},
        {.id = kSaturation, .minimum = 0, .maximum = 128, .step = 1, .defaultValue = 64, .value = 60},
        {.id = kHue, .minimum = -40, .maximum = 40, .step = 1, .value = 5, .inactiveWhileOn = kHueAuto},
        {.id = kHueAuto, .minimum = 0, .maximum = 1, .step = 1},
        {.id = kSharpness, .minimum = 0, .maximum = 6, .step = 1, .defaultValue = 3, .value = 2},
        {.id = kBacklightCompensation, .minimum = 0, .maximum = 2, .step = 1, .defaultValue = 1, .value = 1},
        {.id = kWhiteBalanceTemperature, .minimum = 2800, .maximum = 6500, .step = 10, .defaultValue = 4600,
         .value = 4600, .inactiveWhileOn = kAutoWhiteBalance},
        {.id = kAutoWhiteBalance, .minimum = 0, .maximum = 1, .step = 1, .defaultValue = 1},
        {.id = kGamma, .minimum = 72, .maximum = 500, .step = 1, .defaultValue = 100, .value = 110},
        {.id = kGain, .minimum = 0, .maximum = 100, .step = 1, .value = 20, .inactiveWhileOn = kAutoGain},
        {.id = kAutoGain, .minimum = 0, .maximum = 1, .step = 1},
    };
    return &fake;
}

class V4l2CameraControlsTest : public ::testing::Test {
protected:
    V4l2CameraControlsTest() {
        auto device = std::make_unique<FakeV4l2Device>();
        fake = MakeCamera(*device);
        controls = std::make_unique<V4l2CameraControls>(std::move(device), "/dev/video7");
    }

    void SetSwitches(int32_t on) {
        for (uint32_t id : AutoSwitches()) fake->Find(id)->value = on;
    }

    FakeV4l2Device* fake = nullptr;  // owned by `controls`
    std::unique_ptr<V4l2CameraControls> controls;
};

// ---- Each property on its own control ----

struct PropertyCase {
    const char* name;
    VideoProcAmpProperty property;
    uint32_t valueId;
    uint32_t autoId;  // 0: no automatic mode
    int32_t newValue;
};

const PropertyCase kProperties[] = {
    {"Brightness", VideoProcAmp_Brightness, kBrightness, 0, -17},
    {"Contrast", VideoProcAmp_Contrast, kContrast, 0, 40},
    {"Hue", VideoProcAmp_Hue, kHue, kHueAuto, -12},
    {"Saturation", VideoProcAmp_Saturation, kSaturation, 0, 100},
    {"Sharpness", VideoProcAmp_Sharpness, kSharpness, 0, 6},
    {"BacklightCompensation", VideoProcAmp_BacklightCompensation, kBacklightCompensation, 0, 0},
    {"WhiteBalance", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, kAutoWhiteBalance, 5210},
    {"Gamma", VideoProcAmp_Gamma, kGamma, 0, 300},
    {"Gain", VideoProcAmp_Gain, kGain, kAutoGain, 77},
};

class PropertyTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyTest, GetReadsItsControlAsManual) {
    const PropertyCase& c = GetParam();
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(value, fake->Value(c.valueId));
    EXPECT_EQ(flags, kManual);
    EXPECT_EQ(fake->openedPath, "/dev/video7");
}

TEST_P(PropertyTest, GetReportsAutoOnlyForItsOwnSwitch) {
    const PropertyCase& c = GetParam();
    for (uint32_t id : AutoSwitches()) fake->Find(id)->value = id == c.autoId ? 0 : 1;
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(flags, kManual);

    if (c.autoId == 0) return;
    fake->Find(c.autoId)->value = 1;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(flags, kAuto);
    EXPECT_EQ(value, fake->Value(c.valueId));
}

TEST_P(PropertyTest, SetManualSwitchesAutoOffThenWritesTheValue) {
    const PropertyCase& c = GetParam();
    SetSwitches(1);
    ASSERT_EQ(controls->Set(c.property, c.newValue, kManual), S_OK);

    std::vector<FakeV4l2Write> expected;
    if (c.autoId != 0) expected.push_back({c.autoId, 0});
    expected.push_back({c.valueId, c.newValue});
    EXPECT_EQ(fake->Writes(), expected);

    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(value, c.newValue);
    EXPECT_EQ(flags, kManual);
}

TEST_P(PropertyTest, SetAutoWritesTheValueThenSwitchesAutoOn) {
    const PropertyCase& c = GetParam();
    const HRESULT hr = controls->Set(c.property, c.newValue, kAuto);
    if (c.autoId == 0) {
        // No automatic mode to restore: nothing is half done.
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_TRUE(fake->Writes().empty());
        return;
    }
    ASSERT_EQ(hr, S_OK);
    const std::vector<FakeV4l2Write> expected = {{c.valueId, c.newValue}, {c.autoId, 1}};
    EXPECT_EQ(fake->Writes(), expected);

    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(value, c.newValue);
    EXPECT_EQ(flags, kAuto);
}

INSTANTIATE_TEST_SUITE_P(V4l2, PropertyTest, ::testing::ValuesIn(kProperties),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) { return info.param.name; });

// ---- White balance, the property the saver changes and restores ----

TEST_F(V4l2CameraControlsTest, AutomaticWhiteBalanceReadsAsAutoWithTheTemperature) {
    fake->Find(kAutoWhiteBalance)->value = 1;
    fake->Find(kWhiteBalanceTemperature)->value = 5500;
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 5500);
    EXPECT_EQ(flags, kAuto);
}

TEST_F(V4l2CameraControlsTest, RestoreSwitchesAutoOnEvenWhenTheTemperatureIsRefused) {
    // Automatic white balance still on: the driver refuses the temperature (EBUSY).
    fake->Find(kAutoWhiteBalance)->value = 1;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kAuto), E_FAIL);
    const std::vector<FakeV4l2Write> expected = {{kWhiteBalanceTemperature, 5000}, {kAutoWhiteBalance, 1}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

TEST_F(V4l2CameraControlsTest, RestoreWithAnInvalidTemperatureSwitchesAutoOnWithoutWritingIt) {
    // A white-balance mode number is no colour temperature.
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 2, kAuto), E_FAIL);
    const std::vector<FakeV4l2Write> expected = {{kAutoWhiteBalance, 1}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

TEST_F(V4l2CameraControlsTest, WhiteBalanceWithoutAnAutomaticSwitchIsManual) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "switch disabled" : "switch missing");
        FakeV4l2Device& camera = *fake;
        MakeCamera(camera);
        camera.calls.clear();
        if (disabled) {
            camera.Find(kAutoWhiteBalance)->disabled = true;
            camera.Find(kAutoWhiteBalance)->value = 1;
        } else {
            std::erase_if(camera.controls, [](const FakeV4l2Control& c) { return c.id == kAutoWhiteBalance; });
        }
        int32_t value = kUntouched;
        int32_t flags = kUntouched;
        ASSERT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
        EXPECT_EQ(value, 4600);
        EXPECT_EQ(flags, kManual);

        EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 4000, kAuto), E_FAIL);
        EXPECT_TRUE(camera.Writes().empty());
        ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 4000, kManual), S_OK);
        const std::vector<FakeV4l2Write> expected = {{kWhiteBalanceTemperature, 4000}};
        EXPECT_EQ(camera.Writes(), expected);
    }
}

// ---- Values the driver would not store as given ----

struct ValueCase {
    const char* name;
    VideoProcAmpProperty property;
    uint32_t valueId;
    int32_t value;
    bool accepted;
};

const ValueCase kValues[] = {
    {"TemperatureLowest", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 2800, true},
    {"TemperatureHighest", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 6500, true},
    {"TemperatureModeNumber", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 3, false},
    {"TemperatureBelowRange", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 2790, false},
    {"TemperatureAboveRange", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 6510, false},
    {"TemperatureOffStep", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, 4605, false},
    {"BrightnessLowest", VideoProcAmp_Brightness, kBrightness, -64, true},
    {"BrightnessBelowRange", VideoProcAmp_Brightness, kBrightness, -65, false},
    {"BrightnessAboveRange", VideoProcAmp_Brightness, kBrightness, 65, false},
    {"SharpnessAboveRange", VideoProcAmp_Sharpness, kSharpness, 7, false},
};

class ValueTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, SetManualWritesOnlyValuesTheControlStoresExactly) {
    const ValueCase& c = GetParam();
    SetSwitches(1);
    const int32_t before = fake->Value(c.valueId);
    const HRESULT hr = controls->Set(c.property, c.value, kManual);
    if (c.accepted) {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(fake->Value(c.valueId), c.value);
    } else {
        EXPECT_EQ(hr, E_FAIL);
        // Nothing written: not the value, and the automatic mode stays on.
        EXPECT_TRUE(fake->Writes().empty());
        EXPECT_EQ(fake->Value(c.valueId), before);
        EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(V4l2, ValueTest, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST_F(V4l2CameraControlsTest, ReadOnlyControlIsNotWritten) {
    fake->Find(kBrightness)->readOnly = true;
    EXPECT_EQ(controls->Set(VideoProcAmp_Brightness, 20, kManual), E_FAIL);
    EXPECT_TRUE(fake->Writes().empty());
    EXPECT_EQ(fake->Value(kBrightness), 10);
}

// ---- Controls the camera lacks ----

struct MissingCase {
    const char* name;
    VideoProcAmpProperty property;
    uint32_t valueId;
    bool disabledOnly;  // reported, but flagged disabled
};

const MissingCase kMissing[] = {
    {"BrightnessAbsent", VideoProcAmp_Brightness, kBrightness, false},
    {"BrightnessDisabled", VideoProcAmp_Brightness, kBrightness, true},
    {"TemperatureAbsent", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, false},
    {"TemperatureDisabled", VideoProcAmp_WhiteBalance, kWhiteBalanceTemperature, true},
};

class MissingTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingTest, GetAndSetFailAndTouchNothing) {
    const MissingCase& c = GetParam();
    if (c.disabledOnly) {
        fake->Find(c.valueId)->disabled = true;
    } else {
        std::erase_if(fake->controls, [&](const FakeV4l2Control& control) { return control.id == c.valueId; });
    }
    SetSwitches(1);
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    EXPECT_EQ(controls->Get(c.property, &value, &flags), E_FAIL);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(flags, kUntouched);
    EXPECT_EQ(controls->Set(c.property, 4000, kManual), E_FAIL);
    EXPECT_EQ(controls->Set(c.property, 4000, kAuto), E_FAIL);
    EXPECT_TRUE(fake->Writes().empty());
}

INSTANTIATE_TEST_SUITE_P(V4l2, MissingTest, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

TEST_F(V4l2CameraControlsTest, ColourEnableHasNoControl) {
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    EXPECT_EQ(controls->Get(VideoProcAmp_ColorEnable, &value, &flags), E_FAIL);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(controls->Set(VideoProcAmp_ColorEnable, 1, kManual), E_FAIL);
    EXPECT_TRUE(fake->Writes().empty());
}

// ---- Failing calls ----

TEST_F(V4l2CameraControlsTest, RefusedWriteFailsSet) {
    fake->Find(kBrightness)->writeError = EIO;
    EXPECT_EQ(controls->Set(VideoProcAmp_Brightness, 20, kManual), E_FAIL);
    EXPECT_EQ(fake->Value(kBrightness), 10);
}

TEST_F(V4l2CameraControlsTest, RefusedSwitchFailsSetManualBeforeTheValue) {
    fake->Find(kAutoWhiteBalance)->value = 1;
    fake->Find(kAutoWhiteBalance)->writeError = EIO;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kManual), E_FAIL);
    const std::vector<FakeV4l2Write> expected = {{kAutoWhiteBalance, 0}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

TEST_F(V4l2CameraControlsTest, RefusedSwitchFailsRestore) {
    fake->Find(kAutoWhiteBalance)->writeError = EIO;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kAuto), E_FAIL);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 5000);
}

TEST_F(V4l2CameraControlsTest, UnreadableValueOrSwitchFailsGet) {
    for (const uint32_t unreadable : {kWhiteBalanceTemperature, kAutoWhiteBalance}) {
        SCOPED_TRACE(unreadable);
        MakeCamera(*fake);
        fake->Find(unreadable)->readError = EIO;
        int32_t value = kUntouched;
        int32_t flags = kUntouched;
        EXPECT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), E_FAIL);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(flags, kUntouched);
    }
}

TEST_F(V4l2CameraControlsTest, NullOutputsAreRefused) {
    int32_t out = kUntouched;
    EXPECT_EQ(controls->Get(VideoProcAmp_Brightness, nullptr, &out), E_POINTER);
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(controls->Get(VideoProcAmp_Brightness, &out, nullptr), E_POINTER);
    EXPECT_EQ(out, kUntouched);
}

TEST_F(V4l2CameraControlsTest, DeviceNodeIsOpenedOnceAndKeptOpen) {
    int32_t value = 0;
    int32_t flags = 0;
    ASSERT_EQ(controls->Get(VideoProcAmp_Brightness, &value, &flags), S_OK);
    ASSERT_EQ(controls->Set(VideoProcAmp_Brightness, 3, kManual), S_OK);
    ASSERT_EQ(controls->Get(VideoProcAmp_Contrast, &value, &flags), S_OK);
    EXPECT_EQ(std::count_if(fake->calls.begin(), fake->calls.end(),
                            [](const FakeV4l2Call& call) { return call.kind == FakeV4l2Call::Kind::Open; }),
              1);
    EXPECT_TRUE(fake->isOpen);
}

TEST(V4l2CameraControlsNoNodeTest, NodeThatCannotBeOpenedFailsEverything) {
    auto device = std::make_unique<FakeV4l2Device>();
    FakeV4l2Device* fake = MakeCamera(*device);
    fake->openError = ENOENT;
    V4l2CameraControls controls(std::move(device), "/dev/video7");

    for (const PropertyCase& c : kProperties) {
        SCOPED_TRACE(c.name);
        int32_t value = kUntouched;
        int32_t flags = kUntouched;
        EXPECT_EQ(controls.Get(c.property, &value, &flags), E_FAIL);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(flags, kUntouched);
        EXPECT_EQ(controls.Set(c.property, c.newValue, kManual), E_FAIL);
        EXPECT_EQ(controls.Set(c.property, c.newValue, kAuto), E_FAIL);
    }
    // Only attempts to open: no control was asked about.
    for (const FakeV4l2Call& call : fake->calls) EXPECT_EQ(call.kind, FakeV4l2Call::Kind::Open);
    EXPECT_FALSE(fake->calls.empty());
    EXPECT_EQ(fake->Value(kBrightness), 10);
}

}  // namespace

/*
 * Checks how camera properties are read from and written to V4L2 controls, using a fake device
 * that holds the controls in memory and records each call. Tests change the fake's state directly,
 * call Get or Set, then compare the result, the stored values and the exact order of writes. Set
 * takes two kinds of number: with kCameraOwnValue in the flags it is the camera's own value,
 * without it a position or choice from the settings dialog. The first tests cover the camera's own
 * values and failures, the dialog namespace covers the translation, and the last test runs both
 * together as save, change and restore.
 */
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

// The camera's own numbers, as Get reports them and a restore writes them back.
constexpr int32_t kManual = VideoProcAmp_Flags_Manual | kCameraOwnValue;
// The kCameraOwnValue bit changes what a number means: white balance 2 with these flags is a
// temperature of 2, which is out of range, while 2 with kDialog selects a mode that writes 5600.
constexpr int32_t kAuto = VideoProcAmp_Flags_Auto | kCameraOwnValue;
// The settings dialog's numbers, as the saver first hands them over.
constexpr int32_t kDialog = VideoProcAmp_Flags_Manual;
// Put into the outputs before a call. It lies below every control minimum used here (the lowest is
// -180), so finding it afterwards proves that nothing was stored.
constexpr int32_t kUntouched = -12345;

// The switches that SetSwitches and the auto tests go through. Each must exist in the fake's
// control list, since the result of Find is used unchecked.
std::vector<uint32_t> AutoSwitches() { return {kAutoWhiteBalance, kHueAuto, kAutoGain}; }

// A webcam as a typical UVC driver shows it, every automatic mode off, each control at a
// value of its own.
FakeV4l2Device* MakeCamera(FakeV4l2Device& fake) {
    // Replaces the whole list, which also drops error and disabled marks left by an earlier pass,
    // but leaves the recorded calls alone. Pointers from an earlier Find must be fetched again.
    // Several values differ from their defaults (contrast is 33, default 32), so reading the wrong
    // one shows up. A control with inactiveWhileOn refuses writes while that switch is on.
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

// Gives each test a fresh camera and the object under test, already joined.
class V4l2CameraControlsTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the device is moved into the controls object; after the move
    // the local unique_ptr is null. The fake lives as long as `controls` does.
    V4l2CameraControlsTest() {
        auto device = std::make_unique<FakeV4l2Device>();
        fake = MakeCamera(*device);
        controls = std::make_unique<V4l2CameraControls>(std::move(device), "/dev/video7");
    }

    // Changes the stored values directly, so these changes do not appear in Writes(), which then
    // lists only what Set did.
    void SetSwitches(int32_t on) {
        for (uint32_t id : AutoSwitches()) fake->Find(id)->value = on;
    }

    FakeV4l2Device* fake = nullptr;  // owned by `controls`
    std::unique_ptr<V4l2CameraControls> controls;
};

// ---- Each property on its own control ----

struct PropertyCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    VideoProcAmpProperty property;
    uint32_t valueId;
    uint32_t autoId;  // 0: no automatic mode
    // Must be in range, on the step grid and different from the starting value, or the write tests
    // would fail or prove nothing. For white balance, 5210 is 2800 + 241 * 10 and the start is
    // 4600.
    int32_t newValue;
};

// Shared with the test for a node that cannot be opened, so a new row is covered there too. Colour
// enable is left out because it has no control.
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

// Runs each test below once per row of kProperties, each time on a new camera.
class PropertyTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<PropertyCase> {};

// All switches start off, so even properties with an automatic mode must report manual here.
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
    // Turns on every switch except the property's own. For hue, automatic white balance and gain
    // are on and must not make it read as auto; a property without a switch sees all three on.
    for (uint32_t id : AutoSwitches()) fake->Find(id)->value = id == c.autoId ? 0 : 1;
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(flags, kManual);

    // With its own switch on as well, the flags change to auto while the value is still the one
    // the control holds.
    if (c.autoId == 0) return;
    fake->Find(c.autoId)->value = 1;
    ASSERT_EQ(controls->Get(c.property, &value, &flags), S_OK);
    EXPECT_EQ(flags, kAuto);
    EXPECT_EQ(value, fake->Value(c.valueId));
}

// The order matters because a driver refuses the value while its automatic mode is on. For white
// balance the writes are the switch to 0, then the temperature to 5210.
TEST_P(PropertyTest, SetManualSwitchesAutoOffThenWritesTheValue) {
    const PropertyCase& c = GetParam();
    // All three are on, so a write to a switch belonging to another property would show up as an
    // extra entry.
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

// The reverse order of a manual Set: once the switch is on, the value would be refused. For hue
// the writes are -12 to the control, then 1 to its switch. This works because all switches start
// off.
TEST_P(PropertyTest, SetAutoWritesTheValueThenSwitchesAutoOn) {
    const PropertyCase& c = GetParam();
    const HRESULT hr = controls->Set(c.property, c.newValue, kAuto);
    if (c.autoId == 0) {
        // No automatic mode to restore: nothing is half done.
        EXPECT_EQ(hr, E_FAIL);
        // The missing switch has to be noticed before the value is written, otherwise the camera
        // would keep a new value after a failed call.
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
    // Get still reads the temperature control while the automatic mode is on, so a later restore
    // has both the number and the mode.
    fake->Find(kAutoWhiteBalance)->value = 1;
    fake->Find(kWhiteBalanceTemperature)->value = 5500;
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 5500);
    EXPECT_EQ(flags, kAuto);
}

// A refused value must not stop the switch from being written, or a failed restore would leave the
// camera in manual mode. The call still reports failure.
TEST_F(V4l2CameraControlsTest, RestoreSwitchesAutoOnEvenWhenTheTemperatureIsRefused) {
    // Automatic white balance still on: the driver refuses the temperature (EBUSY).
    fake->Find(kAutoWhiteBalance)->value = 1;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kAuto), E_FAIL);
    // Writes() also lists refused attempts: 5000 appears here although the control stays at 4600.
    const std::vector<FakeV4l2Write> expected = {{kWhiteBalanceTemperature, 5000}, {kAutoWhiteBalance, 1}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

// The value is checked against 2800..6500 before any attempt, so unlike a refusal by the driver it
// leaves no write behind. The switch is turned on all the same, and the result is still a failure.
TEST_F(V4l2CameraControlsTest, RestoreWithAnInvalidTemperatureSwitchesAutoOnWithoutWritingIt) {
    // A white-balance mode number is no colour temperature.
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 2, kAuto), E_FAIL);
    const std::vector<FakeV4l2Write> expected = {{kAutoWhiteBalance, 1}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

// A disabled switch counts as absent, even when its stored value says on.
TEST_F(V4l2CameraControlsTest, WhiteBalanceWithoutAnAutomaticSwitchIsManual) {
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "switch disabled" : "switch missing");
        FakeV4l2Device& camera = *fake;
        // The first pass erases the switch, so the camera is rebuilt for the second. The call list
        // is cleared separately because MakeCamera does not touch it.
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

        // 4000 is a valid temperature, so only the missing switch can cause this failure; the same
        // number in manual mode succeeds just below.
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
    // Used to look up the stored number before and after the call.
    uint32_t valueId;
    int32_t value;
    // False means that Set must fail without a single write.
    bool accepted;
};

// Each limit is tried from both sides where it matters. 2790 and 6510 are one step outside the
// range, while 4605 is inside it but 1805 above the minimum, which is not a multiple of the step
// of 10.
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

// Runs once per row of kValues.
class ValueTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<ValueCase> {};

// The value has to be checked before the automatic mode is switched off; otherwise a rejected
// number would still change the camera's mode.
TEST_P(ValueTest, SetManualWritesOnlyValuesTheControlStoresExactly) {
    const ValueCase& c = GetParam();
    SetSwitches(1);
    // Read from the fake, so the rejected rows can show that the control kept its number.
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
        // Checked for brightness rows as well: they have no switch of their own and must leave
        // this one alone.
        EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(V4l2, ValueTest, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// 20 is within -64..64, so the read-only mark alone explains the failure.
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
    // A disabled control stays in the list and can still be found, but has to be treated like one
    // that is not there.
    bool disabledOnly;  // reported, but flagged disabled
};

const MissingCase kMissing[] = {
    {"BrightnessAbsent", VideoProcAmp_Brightness, kBrightness, false},
    {"BrightnessDisabled", VideoProcAmp_Brightness, kBrightness, true},
    {"BacklightAbsent", VideoProcAmp_BacklightCompensation, kBacklightCompensation, false},
};

// Runs once per row of kMissing.
class MissingTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<MissingCase> {};

// On failure both outputs keep what the caller put there, and no write is attempted in any mode.
TEST_P(MissingTest, GetAndSetFailAndTouchNothing) {
    const MissingCase& c = GetParam();
    if (c.disabledOnly) {
        fake->Find(c.valueId)->disabled = true;
    } else {
        std::erase_if(fake->controls, [&](const FakeV4l2Control& control) { return control.id == c.valueId; });
    }
    // Works after the erase above because no row removes a switch; a row that did would make Find
    // come back without a control here.
    SetSwitches(1);
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    EXPECT_EQ(controls->Get(c.property, &value, &flags), E_FAIL);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(flags, kUntouched);
    EXPECT_EQ(controls->Set(c.property, 4000, kManual), E_FAIL);
    EXPECT_EQ(controls->Set(c.property, 4000, kAuto), E_FAIL);
    // These include positions and choices that are valid when the control exists (0 and 1 for
    // backlight, 0, 32 and 63 for a slider), so the failure comes from the missing control and not
    // from the number.
    for (int32_t dialog : {0, 1, 32, 63}) EXPECT_EQ(controls->Set(c.property, dialog, kDialog), E_FAIL);
    EXPECT_TRUE(fake->Writes().empty());
}

INSTANTIATE_TEST_SUITE_P(V4l2, MissingTest, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

// This property is refused for reading and writing alike, whatever the camera offers.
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

// If the automatic mode cannot be turned off, the temperature is not even tried: the list holds
// only the attempt on the switch.
TEST_F(V4l2CameraControlsTest, RefusedSwitchFailsSetManualBeforeTheValue) {
    fake->Find(kAutoWhiteBalance)->value = 1;
    fake->Find(kAutoWhiteBalance)->writeError = EIO;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kManual), E_FAIL);
    const std::vector<FakeV4l2Write> expected = {{kAutoWhiteBalance, 0}};
    EXPECT_EQ(fake->Writes(), expected);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 4600);
}

// On a restore the value goes first, so when the switch is refused the new temperature is already
// stored. Failure here does not mean that nothing changed.
TEST_F(V4l2CameraControlsTest, RefusedSwitchFailsRestore) {
    fake->Find(kAutoWhiteBalance)->writeError = EIO;
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 5000, kAuto), E_FAIL);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 5000);
}

// Get succeeds only if both the value and its switch can be read. A failure of either one leaves
// both outputs alone, so a caller never sees half a result.
TEST_F(V4l2CameraControlsTest, UnreadableValueOrSwitchFailsGet) {
    for (const uint32_t unreadable : {kWhiteBalanceTemperature, kAutoWhiteBalance}) {
        SCOPED_TRACE(unreadable);
        // Clears the read error set in the previous pass, so that just one control is unreadable
        // at a time.
        MakeCamera(*fake);
        fake->Find(unreadable)->readError = EIO;
        int32_t value = kUntouched;
        int32_t flags = kUntouched;
        EXPECT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), E_FAIL);
        EXPECT_EQ(value, kUntouched);
        EXPECT_EQ(flags, kUntouched);
    }
}

// A null for either output is refused, and the other output is not written.
TEST_F(V4l2CameraControlsTest, NullOutputsAreRefused) {
    int32_t out = kUntouched;
    EXPECT_EQ(controls->Get(VideoProcAmp_Brightness, nullptr, &out), E_POINTER);
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(controls->Get(VideoProcAmp_Brightness, &out, nullptr), E_POINTER);
    EXPECT_EQ(out, kUntouched);
}

// Reads and writes on different properties all share one open device; the count covers the whole
// life of the controls object.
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

// Built by hand instead of with the fixture, so that the open error is in place before the
// controls object receives the device.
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
    // Without this check the loop above would also pass on an empty list.
    EXPECT_FALSE(fake->calls.empty());
    EXPECT_EQ(fake->Value(kBrightness), 10);
}


// ---- The settings dialog's numbers on real cameras' control ranges ----

namespace dialog {

// Control ranges as real webcams list them (min, max, step, default).
struct Range {
    // Used as the test's name suffix, with the same limits as in PropertyCase.
    const char* name;
    VideoProcAmpProperty property;
    uint32_t id;
    // The default must lie in the range and on the step grid, because slider position 32 is
    // expected to store it exactly. For the step of 2, 6 is three steps above 0.
    int32_t minimum, maximum, step, defaultValue;
};

// Chosen for shape: defaults off centre (3 of 10, 64 of 100), ranges that go below zero, fewer
// values than slider positions, and a step above 1.
const Range kRanges[] = {
    {"Brightness0To255", VideoProcAmp_Brightness, kBrightness, 0, 255, 1, 128},
    {"BrightnessAroundZero", VideoProcAmp_Brightness, kBrightness, -64, 64, 1, 0},
    {"ContrastTenSteps", VideoProcAmp_Contrast, kContrast, 0, 10, 1, 3},
    {"HueDegrees", VideoProcAmp_Hue, kHue, -180, 180, 1, 0},
    {"Saturation0To100", VideoProcAmp_Saturation, kSaturation, 0, 100, 1, 64},
    {"SharpnessStepTwo", VideoProcAmp_Sharpness, kSharpness, 0, 14, 2, 6},
};

// Replaces the range of one control on the usual camera, then moves that property's slider.
class SliderTest : public V4l2CameraControlsTest, public ::testing::WithParamInterface<Range> {
protected:
    // Runs after the fixture's constructor, so the control is already there. The id and the link
    // to an automatic switch stay as they were.
    void SetUp() override {
        const Range& r = GetParam();
        FakeV4l2Control* control = fake->Find(r.id);
        control->minimum = r.minimum;
        control->maximum = r.maximum;
        control->step = r.step;
        control->defaultValue = r.defaultValue;
        control->value = r.defaultValue;
    }
    // Gives the number the control holds after the slider is set, not the one asked for. If Set
    // fails, the check reports the position and the previous number is returned.
    int32_t Written(int32_t position) {
        fake->calls.clear();
        EXPECT_EQ(controls->Set(GetParam().property, position, kDialog), S_OK) << position;
        return fake->Value(GetParam().id);
    }
};

// The slider has three fixed marks: 0 is the minimum, 32 the default and 63 the maximum.
TEST_P(SliderTest, NormalGivesTheDefaultAndTheEndsTheRangesEnds) {
    const Range& r = GetParam();
    EXPECT_EQ(Written(32), r.defaultValue);
    EXPECT_EQ(Written(0), r.minimum);
    EXPECT_EQ(Written(63), r.maximum);
    // Outside 0..63: the nearest end.
    EXPECT_EQ(Written(200), r.maximum);
    EXPECT_EQ(Written(-5), r.minimum);
    // Every position lands in the range, on its step grid, never falling as it rises.
    int32_t previous = r.minimum;
    // Neighbouring positions may share a value, so the check is "not lower" rather than "higher":
    // on the 0..10 contrast range, 64 positions have only 11 values to land on.
    for (int32_t position = 0; position <= 63; ++position) {
        const int32_t v = Written(position);
        EXPECT_GE(v, r.minimum);
        EXPECT_LE(v, r.maximum);
        EXPECT_EQ((v - r.minimum) % r.step, 0) << position;
        EXPECT_GE(v, previous) << position;
        previous = v;
    }
}

INSTANTIATE_TEST_SUITE_P(V4l2, SliderTest, ::testing::ValuesIn(kRanges),
                         [](const ::testing::TestParamInfo<Range>& info) { return info.param.name; });

// The scale is two straight lines that meet at the default: 32 positions from the minimum up to
// it, and 31 from there to the maximum. When the default is off centre the two slopes differ.
TEST_F(V4l2CameraControlsTest, SliderValuesBetweenTheMarksAreLinear) {
    FakeV4l2Control* brightness = fake->Find(kBrightness);
    *brightness = {.id = kBrightness, .minimum = 0, .maximum = 255, .step = 1, .defaultValue = 128, .value = 128};
    // Halfway along the lower part: 0 + 128 * 16 / 32 = 64.
    ASSERT_EQ(controls->Set(VideoProcAmp_Brightness, 16, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kBrightness), 64);
    FakeV4l2Control* contrast = fake->Find(kContrast);
    *contrast = {.id = kContrast, .minimum = 0, .maximum = 10, .step = 1, .defaultValue = 3, .value = 3};
    // In the upper part, 16 positions past the default, where the result is rounded to the nearest
    // step instead of cut off.
    ASSERT_EQ(controls->Set(VideoProcAmp_Contrast, 48, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kContrast), 7);  // 3 + 7 * 16 / 31 = 6.6
}

// A dialog number follows the same order as a manual Set of the camera's own value: switch first,
// then the value. Position 32 replaces the starting 5 with 0.
TEST_F(V4l2CameraControlsTest, HueFromTheDialogSwitchesItsAutomaticModeOff) {
    fake->Find(kHueAuto)->value = 1;
    ASSERT_EQ(controls->Set(VideoProcAmp_Hue, 32, kDialog), S_OK);
    const std::vector<FakeV4l2Write> expected = {{kHueAuto, 0}, {kHue, 0}};
    EXPECT_EQ(fake->Writes(), expected);
}

// A UVC camera's white balance: 2800..6500 K in steps of 100 with an automatic switch.
void UvcWhiteBalance(FakeV4l2Device& camera, int32_t automatic) {
    *camera.Find(kWhiteBalanceTemperature) = {.id = kWhiteBalanceTemperature, .minimum = 2800, .maximum = 6500,
                                               .step = 100, .defaultValue = 4600, .value = 4600,
                                               .inactiveWhileOn = kAutoWhiteBalance};
    // Set directly on the fake, so it is not recorded as a write. Callers must run this after
    // MakeCamera, which would undo it.
    camera.Find(kAutoWhiteBalance)->value = automatic;
}

// White balance takes a choice from 0 to 3, not a slider position, so 32 is refused here although
// it is the normal mark elsewhere. The flags say manual in every case; the number alone decides,
// and 0 turns the automatic mode on.
TEST_F(V4l2CameraControlsTest, WhiteBalanceModesMeanAutoIndoorOutdoorAndHold) {
    struct Case {
        int32_t mode;
        HRESULT result;
        int32_t automatic;    // the switch afterwards
        int32_t temperature;  // the temperature afterwards
        // In the order expected. Hold (3) writes only the switch, so the temperature stays where
        // it was.
        std::vector<FakeV4l2Write> writes;
    };
    // Each case starts with the switch on and 4600 stored. Both fixed temperatures fit this
    // camera's grid exactly: 3200 is 4 steps and 5600 is 28 steps of 100 above 2800. Refused
    // numbers leave the switch on.
    const Case cases[] = {
        {0, S_OK, 1, 4600, {{kAutoWhiteBalance, 1}}},
        {1, S_OK, 0, 3200, {{kAutoWhiteBalance, 0}, {kWhiteBalanceTemperature, 3200}}},
        {2, S_OK, 0, 5600, {{kAutoWhiteBalance, 0}, {kWhiteBalanceTemperature, 5600}}},
        {3, S_OK, 0, 4600, {{kAutoWhiteBalance, 0}}},
        {4, E_FAIL, 1, 4600, {}},
        {-1, E_FAIL, 1, 4600, {}},
        {32, E_FAIL, 1, 4600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every case needs the same start, so the controls are rebuilt first, then given the white
        // balance range, and the call list is emptied last.
        MakeCamera(*fake);
        UvcWhiteBalance(*fake, 1);
        fake->calls.clear();
        EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, c.mode, kDialog), c.result);
        EXPECT_EQ(fake->Writes(), c.writes);
        EXPECT_EQ(fake->Value(kAutoWhiteBalance), c.automatic);
        EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), c.temperature);
    }
}

// Unlike a temperature given as the camera's own value, which is refused when it does not fit, the
// dialog's choices are moved to the nearest one available.
TEST_F(V4l2CameraControlsTest, IndoorAndOutdoorTakeTheNearestTemperatureTheCameraHas) {
    // A camera whose range stops short of daylight, in steps of 250 from 2000.
    *fake->Find(kWhiteBalanceTemperature) = {.id = kWhiteBalanceTemperature, .minimum = 2000, .maximum = 5000,
                                              .step = 250, .defaultValue = 4000, .value = 4000};
    // 3200 is 4.8 steps of 250 above 2000, so it goes to the fifth step, 3250.
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 1, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 3250);
    // 5600 is above the maximum and becomes 5000.
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 2, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 5000);
}

// A camera may offer only the switch. Get then succeeds with 0 in place of a temperature, and the
// flags still give the mode.
TEST_F(V4l2CameraControlsTest, WhiteBalanceWithASwitchButNoTemperature) {
    std::erase_if(fake->controls, [](const FakeV4l2Control& c) { return c.id == kWhiteBalanceTemperature; });
    fake->Find(kAutoWhiteBalance)->value = 1;
    int32_t value = kUntouched;
    int32_t flags = kUntouched;
    ASSERT_EQ(controls->Get(VideoProcAmp_WhiteBalance, &value, &flags), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(flags, kAuto);
    // Indoor and Outdoor need a temperature; Hold and Auto work on the switch.
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 1, kDialog), E_FAIL);
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 2, kDialog), E_FAIL);
    // The refused choices must not turn the automatic mode off on their way to failing.
    EXPECT_TRUE(fake->Writes().empty());
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 3, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 0);
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 0, kDialog), S_OK);
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    // The restore puts the switch back as Get read it.
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 3, kDialog), S_OK);
    // Passes back the 0 that Get reported. It is no valid temperature, yet with the auto flag and
    // no temperature control the call succeeds by setting the switch alone.
    ASSERT_EQ(controls->Set(VideoProcAmp_WhiteBalance, value, flags), S_OK);
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 1);
    // A temperature it does not have cannot be restored.
    EXPECT_EQ(controls->Set(VideoProcAmp_WhiteBalance, 4000, kManual), E_FAIL);
}

// The dialog's choices run against intuition: 0 is "On" and 1 is "Off". "On" uses the camera's
// default unless that is 0, which would leave the light compensation off; then it writes 1.
TEST_F(V4l2CameraControlsTest, BacklightOnIsTheDefaultOrOneAndOffIsZero) {
    struct Case {
        int32_t maximum, defaultValue;
        int32_t choice;
        HRESULT result;
        int32_t value;  // afterwards (starts at 2 or the maximum)
    };
    // Choices other than 0 and 1 fail and leave the control at its starting value, even 2, which
    // is a legal value for the control itself.
    const Case cases[] = {
        {2, 1, 0, S_OK, 1},    // "On": the camera's own default
        {2, 1, 1, S_OK, 0},    // "Off"
        {1, 0, 0, S_OK, 1},    // default off: "On" is 1
        {1, 0, 1, S_OK, 0},
        {2, 1, 2, E_FAIL, 2},  // no such choice
        {2, 1, -1, E_FAIL, 2},
    };
    // The control is replaced for each case and starts at its maximum, so "Off" always has
    // something to change.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + "/" + std::to_string(c.defaultValue) + " choice " +
                     std::to_string(c.choice));
        *fake->Find(kBacklightCompensation) = {.id = kBacklightCompensation, .minimum = 0, .maximum = c.maximum,
                                               .step = 1, .defaultValue = c.defaultValue, .value = c.maximum};
        EXPECT_EQ(controls->Set(VideoProcAmp_BacklightCompensation, c.choice, kDialog), c.result);
        EXPECT_EQ(fake->Value(kBacklightCompensation), c.value);
    }
}

// The saver's own sequence: Get each property, Set the dialog's number in manual mode,
// later Set the value and flags Get gave. Every control and automatic mode comes back.
TEST_F(V4l2CameraControlsTest, TheSaversSequenceRestoresEveryValueAndMode) {
    MakeCamera(*fake);
    UvcWhiteBalance(*fake, 1);
    fake->Find(kHueAuto)->value = 1;
    *fake->Find(kBrightness) = {.id = kBrightness, .minimum = 0, .maximum = 255, .step = 1, .defaultValue = 128,
                                .value = 140};
    // A full copy taken after the setup, so later writes do not alter it.
    const std::vector<FakeV4l2Control> before = fake->controls;
    struct Entry {
        VideoProcAmpProperty property;
        // The number in the dialog's terms: a slider position for most entries, a mode for white
        // balance and a choice for backlight.
        int32_t dialog;
        int32_t value = 0, flags = 0;
        // Only entries that were read successfully are restored; otherwise value and flags would
        // still be the zeros from above.
        bool saved = false;
    };
    // White balance and hue start in automatic mode, so this covers both restoring a plain value
    // and restoring a value together with its switch.
    std::vector<Entry> entries = {{VideoProcAmp_Brightness, 50},   {VideoProcAmp_Contrast, 10},
                                  {VideoProcAmp_Hue, 40},          {VideoProcAmp_Saturation, 0},
                                  {VideoProcAmp_Sharpness, 63},    {VideoProcAmp_WhiteBalance, 2},
                                  {VideoProcAmp_BacklightCompensation, 1}};
    for (Entry& e : entries) {
        // Each property has to be read before it is set, or the dialog's number would be saved as
        // the camera's own.
        e.saved = controls->Get(e.property, &e.value, &e.flags) == S_OK;
        EXPECT_TRUE(e.saved);
        EXPECT_EQ(controls->Set(e.property, e.dialog, VideoProcAmp_Flags_Manual), S_OK) << e.property;
    }
    // Shows that the changes really took place; without this, a Set that did nothing would pass
    // the comparison at the end.
    EXPECT_EQ(fake->Value(kAutoWhiteBalance), 0);
    EXPECT_EQ(fake->Value(kWhiteBalanceTemperature), 5600);
    EXPECT_EQ(fake->Value(kHueAuto), 0);
    // The flags from Get carry kCameraOwnValue, so the saved numbers are written as they are and
    // not translated again. The dialog values turned both switches off, so the temperature and hue
    // are accepted before their switches go back on.
    for (const Entry& e : entries)
        if (e.saved) EXPECT_EQ(controls->Set(e.property, e.value, e.flags), S_OK) << e.property;
    // Compares every control, including ones the sequence never names, such as gamma and gain, so
    // a stray write is caught too.
    for (const FakeV4l2Control& c : before) EXPECT_EQ(fake->Value(c.id), c.value) << std::hex << c.id;
}

}  // namespace dialog
}  // namespace

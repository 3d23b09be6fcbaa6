/*
 * Runs a CameraCapture against a scripted camera and an in-memory settings store, and checks what
 * starting and stopping do to the camera's picture controls. Starting sends stored values to the
 * camera in manual mode, falling back to defaults that it also stores; stopping puts back the
 * values and flags found before. Scripting has to come before Started(), which already applies the
 * settings. The checks then look at the fake camera's properties or at its call log.
 */
#include <gtest/gtest.h>

#include "capture/CameraCapture.h"
#include "platform/fake/FakeCaptureSystem.h"
#include "platform/fake/FakeSettingsReader.h"
#include "tests/capture/VideoTextures.h"

namespace {

class CameraPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.script.devices = {{CameraSelection::kBuiltInName}};
        system.script.AddAllControls();
    }
    std::unique_ptr<CameraCapture> Started() {
        CameraCaptureEnvironment environment;
        environment.system = &system;
        environment.settings = &settings;
        environment.textures = video.Host();
        auto capture = std::make_unique<CameraCapture>(3, std::move(environment));
        EXPECT_EQ(capture->StartCapture(), S_OK);
        return capture;
    }
    FakeCameraProperty& Property(VideoProcAmpProperty p) { return system.script.controls.properties[p]; }
    // Entries read "Set property value flags" in call order, so "Set 0 32 2" is brightness set to
    // 32 with VideoProcAmp_Flags_Manual.
    std::vector<std::string> Sets() {
        std::vector<std::string> sets;
        for (const auto& e : system.script.log.entries)
            if (e.rfind("Set ", 0) == 0) sets.push_back(e);
        return sets;
    }

    FakeCaptureSystem system;
    FakeSettingsReader settings;
    VideoTextures video;
};

TEST_F(CameraPropertiesTest, AnEmptyStoreGivesTheDefaultsInManualModeAndStoresThem) {
    auto capture = Started();
    EXPECT_EQ(Sets(), (std::vector<std::string>{"Set 0 32 2", "Set 1 32 2", "Set 2 32 2", "Set 3 32 2",
                                                "Set 4 32 2", "Set 7 0 2", "Set 8 0 2"}));
    const std::map<std::string, uint32_t> stored = {{"brightness", 32}, {"contrast", 32}, {"hue", 32},
                                                    {"saturation", 32}, {"sharpness", 32}, {"white balance", 0},
                                                    {"backlight compensation", 0}};
    EXPECT_EQ(settings.values, stored);
    capture->StopCapture();
}

TEST_F(CameraPropertiesTest, StoredValuesGoToTheCameraUnchanged) {
    settings.values = {{"white balance", 2}, {"sharpness", 17}, {"brightness", 200}};
    auto capture = Started();
    EXPECT_EQ(Property(VideoProcAmp_WhiteBalance).value, 2);
    EXPECT_EQ(Property(VideoProcAmp_Sharpness).value, 17);
    EXPECT_EQ(Property(VideoProcAmp_Brightness).value, 200);
    EXPECT_EQ(Property(VideoProcAmp_Brightness).flags, VideoProcAmp_Flags_Manual);
    capture->StopCapture();
}

TEST_F(CameraPropertiesTest, ACameraInAutomaticWhiteBalanceGetsItBackWithItsOldValue) {
    // The start overwrites both value and flags, so the capture must remember both: restoring 4600
    // alone would leave the camera in manual mode.
    Property(VideoProcAmp_WhiteBalance) = {4600, VideoProcAmp_Flags_Auto, false};
    auto capture = Started();
    EXPECT_EQ(Property(VideoProcAmp_WhiteBalance).flags, VideoProcAmp_Flags_Manual);
    capture->StopCapture();
    EXPECT_EQ(Property(VideoProcAmp_WhiteBalance).value, 4600);
    EXPECT_EQ(Property(VideoProcAmp_WhiteBalance).flags, VideoProcAmp_Flags_Auto);
    EXPECT_EQ(Property(VideoProcAmp_Contrast).value, 11);
}

TEST_F(CameraPropertiesTest, APropertyTheCameraLacksIsNeitherSetSuccessfullyNorRestored) {
    system.script.controls.properties.erase(VideoProcAmp_Hue);
    Property(VideoProcAmp_Saturation).setFails = true;
    auto capture = Started();
    // Drops the calls made by the start, so that Sets() returns only those made by the stop.
    system.script.log.entries.clear();
    capture->StopCapture();
    const std::vector<std::string> restores = Sets();
    // The scripted values are 10 plus the property number, so 13 is saturation's. Its Set failed
    // at the start, yet it is still tried here and logged. Hue, number 2, has no entry.
    EXPECT_EQ(restores, (std::vector<std::string>{"Set 0 10 2", "Set 1 11 2", "Set 3 13 2", "Set 4 14 2",
                                                  "Set 7 17 2", "Set 8 18 2"}));
    EXPECT_EQ(Property(VideoProcAmp_Brightness).value, 10);
}

TEST_F(CameraPropertiesTest, ACameraWithoutControlsRunsWithoutThem) {
    system.script.devices[0].hasControls = false;
    auto capture = Started();
    capture->StopCapture();
    // An empty store would have been filled with defaults, so both checks together show that the
    // settings step was skipped.
    EXPECT_TRUE(Sets().empty());
    EXPECT_TRUE(settings.values.empty()) << "settings are read only for a camera that has controls";
}

}  // namespace

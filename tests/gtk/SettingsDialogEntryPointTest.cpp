// The settings-dialog module's entry point: a window for the program of its interface
// version, a one-line refusal, cut to the caller's buffer, for another.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/SettingsDialogWindow.h"
#include "platform/gtk/GtkSettingsDialog.h"

namespace {

const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";

TEST(SettingsDialogEntryPointTest, MakesTheGtkWindowForItsInterfaceVersion) {
    char error[256] = "untouched";
    std::unique_ptr<SettingsDialogWindow> window(lumo_brivane_create_settings_dialog(
        SettingsDialogModule::kInterfaceVersion, kLocaleDir.c_str(), kIcon.c_str(), error, sizeof error));
    ASSERT_NE(window, nullptr) << error;
    EXPECT_NE(dynamic_cast<GtkSettingsDialog*>(window.get()), nullptr);
}

TEST(SettingsDialogEntryPointTest, RefusesAnotherInterfaceVersionInOneLine) {
    const uint32_t other = SettingsDialogModule::kInterfaceVersion + 1;
    char error[256] = "";
    EXPECT_EQ(lumo_brivane_create_settings_dialog(other, kLocaleDir.c_str(), kIcon.c_str(), error, sizeof error),
              nullptr);
    const std::string reason = error;
    EXPECT_NE(reason.find("version " + std::to_string(other)), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;

    // A short buffer gets the start of the reason, terminated; none at all is allowed.
    char shortBuffer[8];
    std::memset(shortBuffer, 'x', sizeof shortBuffer);
    EXPECT_EQ(lumo_brivane_create_settings_dialog(other, "", "", shortBuffer, sizeof shortBuffer), nullptr);
    EXPECT_EQ(std::string(shortBuffer), reason.substr(0, sizeof shortBuffer - 1));
    EXPECT_EQ(lumo_brivane_create_settings_dialog(other, nullptr, nullptr, nullptr, 0), nullptr);
}

}  // namespace

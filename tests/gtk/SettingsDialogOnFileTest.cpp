// The whole settings dialog: the GTK window under real input, its logic, and the user's
// settings file (in a temporary configuration folder). What the user sets is what OK
// leaves in the file; what the controls cannot show stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/glib/KeyFileRegistry.h"
#include "platform/gtk/GtkSettingsDialog.h"
#include "settings/SettingsDialog.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/support/TempDir.h"

namespace {

// These tests run the real SettingsDialog against the GTK view, with a KeyFileRegistry on a
// temporary folder between the logic and the file. Input steps are lined up on the driver, and
// driver.Run(dialog) carries them out and returns the button's id. Only then is the file read and
// compared line by line.
const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";

class SettingsDialogOnFileTest : public ::testing::Test {
protected:
    // Reads the file afresh on each call; a file that does not exist gives an empty string.
    std::string File() const {
        std::ifstream in(config.Path() + "/lumo-brivane/settings.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The newline fixes the end of the value, so "hue=6" does not match a line "hue=63".
    bool Has(const std::string& line) const { return File().find(line + "\n") != std::string::npos; }

    // Members are constructed in this order: the registry needs the folder's path, and the driver
    // needs the view.
    TempDir config;
    KeyFileRegistry registry{config.Path()};
    GtkSettingsDialog view{kLocaleDir, kIcon};
    DialogDriver driver{view};
};

TEST_F(SettingsDialogOnFileTest, OkSavesWhatTheUserSetAndKeepsWhatTheControlsCannotShow) {
    // Neither value fits its control: the slider ends at 63, and music has just Off and On. Both
    // must survive OK because the user touches neither.
    config.Write("lumo-brivane/settings.ini", "# mine\n[settings]\nbrightness=200\nbackground music=5\n");
    SettingsDialog dialog(&registry, view);
    driver.WaitUntilShown();
    driver.Drag(IDC_SLIDER_HUE, 1.3);
    // Input reaches GTK through the X server with a delay, so each change is awaited before the
    // next one.
    driver.WaitFor("hue at its right end", [this] { return driver.SliderValue(IDC_SLIDER_HUE) == 63; });
    driver.Click(IDC_WB_OUTDOOR);
    driver.WaitFor("Outdoor selected", [this] { return driver.IsActive(IDC_WB_OUTDOOR); });
    driver.Click(IDC_WB_INDOOR);
    driver.WaitFor("Indoor selected", [this] { return driver.IsActive(IDC_WB_INDOOR); });
    driver.Click(IDC_BACKLIGHT_OFF);
    driver.WaitFor("backlight Off selected", [this] { return driver.IsActive(IDC_BACKLIGHT_OFF); });
    driver.Click(IDOK);
    EXPECT_EQ(driver.Run(dialog), IDOK);
    EXPECT_EQ(driver.Failure(), "");
    EXPECT_TRUE(Has("hue=63")) << File();
    // Indoor, the later of the two clicks, is what counts; Outdoor must leave no trace.
    EXPECT_TRUE(Has("white balance=1")) << File();
    EXPECT_TRUE(Has("backlight compensation=1")) << File();
    EXPECT_TRUE(Has("brightness=200")) << File();
    EXPECT_TRUE(Has("background music=5")) << File();
    EXPECT_TRUE(Has("contrast=32")) << File();
    EXPECT_NE(File().find("# mine"), std::string::npos) << "the user's comment is kept";
}

TEST_F(SettingsDialogOnFileTest, CancelLeavesOnlyTheDefaultsThatWereMissing) {
    SettingsDialog dialog(&registry, view);
    driver.WaitUntilShown();
    driver.Drag(IDC_SLIDER_CONTRAST, 0.0);
    driver.WaitFor("contrast moved", [this] { return driver.SliderValue(IDC_SLIDER_CONTRAST) < 32; });
    driver.Click(IDC_MUSIC_OFF);
    driver.WaitFor("music Off selected", [this] { return driver.IsActive(IDC_MUSIC_OFF); });
    driver.Click(IDCANCEL);
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    // The file did not exist at the start, so these are defaults, not the dragged contrast or the
    // clicked Off.
    EXPECT_TRUE(Has("contrast=32")) << File();
    EXPECT_TRUE(Has("background music=1")) << File();
}

}  // namespace

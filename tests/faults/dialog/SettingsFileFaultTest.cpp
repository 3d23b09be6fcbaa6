// The settings dialog open on the user's settings file (in a temporary configuration
// folder) while the file goes bad under it: made read-only, its folder made read-only,
// replaced by garbage, cut mid-line, replaced by a folder. Then the user moves a slider
// and presses OK. The dialog closes, and the file is either exactly what it was just
// before OK (whole-old) or a whole new settings file holding the new value (whole-new),
// never a partial one, with no temporary file left beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/glib/KeyFileRegistry.h"
#include "platform/gtk/GtkSettingsDialog.h"
#include "settings/SettingsDialog.h"
#include "tests/faults/FileFaults.h"
#include "tests/faults/SaverChecks.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";
constexpr const char* kOld = "# mine\n[settings]\nbrightness=40\nhue=10\nbackground music=1\n";

struct SettingsFault {
    const char* name;
    // Spoils the file `file` in the folder `folder`.
    std::function<void(const std::string& folder, const std::string& file)> apply;
};

class SettingsFileFaultTest : public ::testing::TestWithParam<SettingsFault> {
protected:
    void TearDown() override {
        // Give the temporary folder back its rights, so that it can be removed.
        std::error_code ec;
        ::chmod(folder.c_str(), 0700);
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) ::chmod(entry.path().c_str(), 0700);
    }

    TempDir config;
    const std::string folder = config.Path() + "/lumo-brivane";
    const std::string file = folder + "/settings.ini";
    KeyFileRegistry registry{config.Path()};
    GtkSettingsDialog view{kLocaleDir, kIcon};
    DialogDriver driver{view};
};

TEST_P(SettingsFileFaultTest, OkLeavesTheFileWholeOldOrWholeNew) {
    config.Write("lumo-brivane/settings.ini", kOld);
    SettingsDialog dialog(&registry, view);
    std::string beforeOk;
    bool wasFolder = false;
    driver.WaitUntilShown();
    driver.Do("spoil the file", [&] {
        GetParam().apply(folder, file);
        wasFolder = fs::is_directory(file);
        if (!wasFolder) beforeOk = FileFaults::Read(file);
    });
    driver.Drag(IDC_SLIDER_HUE, 1.3);
    driver.WaitFor("hue at its right end", [this] { return driver.SliderValue(IDC_SLIDER_HUE) == 63; });
    driver.Click(IDOK);
    EXPECT_EQ(driver.Run(dialog), IDOK);
    EXPECT_EQ(driver.Failure(), "");

    ::chmod(folder.c_str(), 0700);
    if (fs::is_directory(file)) {
        EXPECT_TRUE(wasFolder) << "the settings file became a folder";
    } else {
        const std::string after = FileFaults::Read(file);
        const bool wholeOld = !wasFolder && after == beforeOk;
        const bool wholeNew = SaverChecks::SettingsProblem(folder).empty() &&
                              after.find("\nhue=63\n") != std::string::npos &&
                              after.find("[settings]\n") != std::string::npos;
        EXPECT_TRUE(wholeOld || wholeNew) << "before OK:\n" << beforeOk << "\nafter OK:\n" << after;
    }
    // No replacement's temporary file is left, whatever became of the file.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "settings.ini" || name == "settings.ini.lock" ||
                    name.rfind("settings.ini.unreadable-", 0) == 0)
            << "left behind: " << name;
    }
}

void Garbage(const std::string&, const std::string& file) { FileFaults::Apply(FileFaults::Fault::RandomBytes, file, 9); }

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsFileFaultTest,
    ::testing::Values(
        SettingsFault{"FileReadOnly", [](const std::string&, const std::string& file) { ::chmod(file.c_str(), 0444); }},
        SettingsFault{"FolderReadOnly",
                      [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0555); }},
        SettingsFault{"RandomBytes", Garbage},
        SettingsFault{"TextThatIsNoSettings",
                      [](const std::string&, const std::string& file) {
                          FileFaults::Write(file, "<settings>\n  <hue value=\"12\"/>\n</settings>\n");
                      }},
        SettingsFault{"CutMidLine",
                      [](const std::string&, const std::string& file) {
                          FileFaults::Write(file, std::string(kOld).substr(0, 27));
                      }},
        SettingsFault{"AFolderInItsPlace", [](const std::string&, const std::string& file) {
                          FileFaults::Apply(FileFaults::Fault::Unreadable, file, 0);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

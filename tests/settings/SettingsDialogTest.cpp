/*
 * Drives the settings dialog without a window or a real registry: the fake registry holds the
 * stored values and logs the calls, and the fake view records what the controls show. A test may
 * put values in the registry first, then opens the dialog, which reads them, moves sliders or
 * clicks radio buttons through the dialog's handlers, and ends with OnOK or OnCancel. It then
 * compares the registry, the log and the view with what is expected. A table of edits covers
 * single changes and stored values outside the usual range.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakeRegistry.h"
#include "platform/fake/FakeSettingsDialogView.h"
#include "settings/SettingsDialog.h"

namespace {

const std::string kKey = SettingsStore::kSubKey;

class SettingsDialogTest : public ::testing::Test {
protected:
    // Writes straight into the fake's map, so the call log stays untouched; the second member, the
    // text, is left empty.
    void Put(const std::string& name, uint32_t value) { registry.state.keys[kKey][name] = {value, {}}; }
    std::optional<uint32_t> Stored(const std::string& name) { return registry.state.Number(kKey, name); }
    SettingsDialog& Open() {
        dialog = std::make_unique<SettingsDialog>(&registry, view);
        EXPECT_EQ(dialog->OnInitDialog(), TRUE);
        // Opening writes defaults for missing values, which would show up as "Set" entries.
        // Clearing the log leaves only what happens after the dialog is up, and Writes relies on
        // that.
        registry.state.log.entries.clear();
        return *dialog;
    }
    std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // prefix test.
        for (const auto& e : registry.state.log.entries)
            if (e.rfind("Set ", 0) == 0) writes.push_back(e);
        return writes;
    }

    FakeRegistry registry;
    FakeSettingsDialogView view;
    // Declared last so that it is destroyed first, while the registry and the view it was given
    // still exist.
    std::unique_ptr<SettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, FirstStartShowsAndStoresTheDefaultsReadMusicFirst) {
    // Built by hand rather than with Open, which would clear the logged reads this test looks at.
    dialog = std::make_unique<SettingsDialog>(&registry, view);
    dialog->OnInitDialog();
    std::vector<std::string> reads;
    for (const auto& e : registry.state.log.entries)
        if (e.rfind("Query ", 0) == 0) reads.push_back(e.substr(6));
    EXPECT_EQ(reads, (std::vector<std::string>{"background music", "brightness", "contrast", "hue", "saturation",
                                               "sharpness", "white balance", "backlight compensation"}));
    // Counts through the ids, so the slider ids must be consecutive from brightness to sharpness.
    for (int32_t id = IDC_SLIDER_BRIGHTNESS; id <= IDC_SLIDER_SHARPNESS; ++id) {
        EXPECT_EQ(view.positions[id], 32) << id;
        EXPECT_EQ(view.ranges[id], std::make_pair(0, 63)) << id;
    }
    // The argument names a radio group by one of its buttons; the result is the button selected in
    // that group.
    EXPECT_EQ(view.Selected(IDC_MUSIC_OFF), IDC_MUSIC_ON);
    EXPECT_EQ(view.Selected(IDC_WB_AUTO), IDC_WB_AUTO);
    // Backlight compensation is stored the other way round from its labels: 0 selects the ON
    // button, and choosing OFF stores 1.
    EXPECT_EQ(view.Selected(IDC_BACKLIGHT_ON), IDC_BACKLIGHT_ON);
    // Cancel leaves the eight defaults stored by the reads.
    dialog->OnCancel();
    EXPECT_EQ(view.result, IDCANCEL);
    EXPECT_EQ(Stored("background music"), 1u);
    EXPECT_EQ(Stored("brightness"), 32u);
    EXPECT_EQ(Stored("backlight compensation"), 0u);
}

TEST_F(SettingsDialogTest, OkWritesTheEightValuesInOrder) {
    Open().OnOK();
    // The order differs from that of reading: background music is read first but written last.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Set brightness 32", "Set contrast 32", "Set hue 32",
                                                  "Set saturation 32", "Set sharpness 32", "Set white balance 0",
                                                  "Set backlight compensation 0", "Set background music 1"}));
    EXPECT_EQ(view.result, IDOK);
}

TEST_F(SettingsDialogTest, CancelWritesNothing) {
    SettingsDialog& d = Open();
    d.OnHScroll(IDC_SLIDER_HUE, 63);
    d.OnRadioClicked(IDC_MUSIC_OFF);
    d.OnCancel();
    EXPECT_TRUE(Writes().empty());
    // 32 is the default stored when the dialog opened; the slider's 63 never got there.
    EXPECT_EQ(Stored("hue"), 32u);
}

struct Edit {
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> stored;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // through the dialog passed in.
    void (*act)(SettingsDialog&);
    const char* value;      // the value name checked after OK
    uint32_t expected;
    int32_t group;          // a radio group checked, 0 for none
    int32_t selected;       // its selected button, 0 for none
};

class SettingsDialogEditTest : public SettingsDialogTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(SettingsDialogEditTest, OkStoresWhatTheUserSet) {
    // Must come before Open, because the dialog takes its values from the registry while it
    // initialises.
    for (const auto& [name, value] : GetParam().stored) Put(name, value);
    SettingsDialog& d = Open();
    GetParam().act(d);
    if (GetParam().group) {
        EXPECT_EQ(view.Selected(GetParam().group), GetParam().selected);
    }
    d.OnOK();
    EXPECT_EQ(Stored(GetParam().value), GetParam().expected);
}

// Values no control can show, such as white balance 7 or brightness 200, must be written back
// unchanged by OK as long as their control is not touched. Using the control replaces them: music
// 5 already shows ON, yet clicking ON stores 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDialogEditTest,
    ::testing::Values(
        Edit{"UnknownWhiteBalanceKept", {{"white balance", 7}}, [](SettingsDialog&) {}, "white balance", 7,
             IDC_WB_AUTO, 0},
        Edit{"OutdoorThenIndoor", {},
             [](SettingsDialog& d) {
                 d.OnRadioClicked(IDC_WB_OUTDOOR);
                 d.OnRadioClicked(IDC_WB_INDOOR);
             },
             "white balance", 1, IDC_WB_AUTO, IDC_WB_INDOOR},
        Edit{"HoldIsThree", {}, [](SettingsDialog& d) { d.OnRadioClicked(IDC_WB_HOLD); }, "white balance", 3,
             IDC_WB_AUTO, IDC_WB_HOLD},
        Edit{"HueToItsRightEnd", {}, [](SettingsDialog& d) { d.OnHScroll(IDC_SLIDER_HUE, 63); }, "hue", 63, 0, 0},
        Edit{"SharpnessToZero", {}, [](SettingsDialog& d) { d.OnHScroll(IDC_SLIDER_SHARPNESS, 0); }, "sharpness", 0,
             0, 0},
        Edit{"BrightnessTwoHundredKeptUntouched", {{"brightness", 200}}, [](SettingsDialog&) {}, "brightness", 200, 0,
             0},
        Edit{"BrightnessTwoHundredMovedIsTheNewPosition", {{"brightness", 200}},
             [](SettingsDialog& d) { d.OnHScroll(IDC_SLIDER_BRIGHTNESS, 50); }, "brightness", 50, 0, 0},
        Edit{"BacklightOff", {}, [](SettingsDialog& d) { d.OnRadioClicked(IDC_BACKLIGHT_OFF); },
             "backlight compensation", 1, IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF},
        Edit{"UnknownBacklightKept", {{"backlight compensation", 9}}, [](SettingsDialog&) {}, "backlight compensation",
             9, IDC_BACKLIGHT_ON, 0},
        Edit{"MusicFiveKept", {{"background music", 5}}, [](SettingsDialog&) {}, "background music", 5, IDC_MUSIC_OFF,
             IDC_MUSIC_ON},
        Edit{"MusicFiveThenOn", {{"background music", 5}},
             [](SettingsDialog& d) { d.OnRadioClicked(IDC_MUSIC_ON); }, "background music", 1, IDC_MUSIC_OFF,
             IDC_MUSIC_ON},
        Edit{"MusicOff", {}, [](SettingsDialog& d) { d.OnRadioClicked(IDC_MUSIC_OFF); }, "background music", 0,
             IDC_MUSIC_OFF, IDC_MUSIC_OFF},
        Edit{"OtherSendersChangeNothing", {{"contrast", 12}},
             [](SettingsDialog& d) {
                 // 4242 stands for a control the dialog does not know; neither handler may change
                 // a setting for it.
                 d.OnHScroll(4242, 3);
                 d.OnRadioClicked(4242);
             },
             "contrast", 12, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialogTest, TheBrightnessSliderShowsItsRightEndForTwoHundred) {
    Put("brightness", 200);
    Open();
    // The position is held to the slider's end while the settings keep 200. That gap is what lets
    // an untouched 200 survive OK.
    EXPECT_EQ(view.positions[IDC_SLIDER_BRIGHTNESS], 63);
    EXPECT_EQ(dialog->Settings().brightness, 200u);
}

TEST_F(SettingsDialogTest, WithoutAStoreTheDefaultsAreShownAndOkWritesNothing) {
    // The key cannot be created, so the values shown come from the defaults alone and OK has
    // nowhere to write.
    registry.state.createFails = true;
    SettingsDialog& d = Open();
    EXPECT_EQ(view.positions[IDC_SLIDER_CONTRAST], 32);
    EXPECT_EQ(view.Selected(IDC_MUSIC_OFF), IDC_MUSIC_ON);
    d.OnOK();
    EXPECT_TRUE(registry.state.keys.empty());
    EXPECT_EQ(view.result, IDOK);
}

}  // namespace

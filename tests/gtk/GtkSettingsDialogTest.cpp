// The GTK settings dialog as the logic drives it: what it shows after the logic set it
// up, that setting it up is not reported as the user's doing, and radio selections
// asked for while it runs.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gtk/GtkSettingsDialog.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/gtk/RecordingDialogEvents.h"

namespace {

// Each test builds a GtkSettingsDialog and event handlers, usually a RecordingDialogEvents in
// place of the logic, and most line up steps on a DialogDriver. The steps take effect inside
// driver.Run, so handler values must be set before it, and locals the steps capture by reference
// must outlive it. At start OnInitDialog pushes those values into the view, and the steps compare
// the widgets with expected ones. Escape then ends the dialog through OnCancel, and the recorded
// calls show whether anything else was reported.
const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";

// The order is that of RecordingDialogEvents::sliders, whose element i goes to control
// IDC_SLIDER_BRIGHTNESS + i, so index i means the same slider in both.
constexpr int32_t kSliders[] = {IDC_SLIDER_BRIGHTNESS, IDC_SLIDER_CONTRAST, IDC_SLIDER_HUE, IDC_SLIDER_SATURATION,
                                IDC_SLIDER_SHARPNESS};
constexpr int32_t kRadios[] = {IDC_MUSIC_OFF, IDC_MUSIC_ON,   IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF,
                               IDC_WB_AUTO,   IDC_WB_INDOOR,  IDC_WB_OUTDOOR,   IDC_WB_HOLD};

struct StartCase {
    const char* name;
    std::array<int32_t, 5> stored;  // slider positions the logic asks for
    std::array<int32_t, 5> shown;   // slider values on screen
    // 0 lies in no group's range, so the recorder makes no CheckRadioButton call for it and the
    // group keeps the state the view gave it.
    int32_t music, whiteBalance, backlight;  // selected at start; 0 = none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class GtkSettingsDialogStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(GtkSettingsDialogStartTest, ShowsWhatTheLogicSetWithoutReportingIt) {
    const StartCase& c = GetParam();
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    RecordingDialogEvents events(dialog);
    events.sliders = c.stored;
    events.music = c.music;
    events.whiteBalance = c.whiteBalance;
    events.backlight = c.backlight;
    DialogDriver driver(dialog);
    driver.WaitUntilShown();
    driver.Do("look at the controls", [&] {
        // Changing a range, a value or a toggle from code can make GTK emit the same signals as
        // user input; a view that passed them on would add HScroll or Radio entries here.
        EXPECT_EQ(events.calls, std::vector<DialogCall>{DialogCall::Initialised()}) << "set-up taken for user input";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(driver.SliderValue(kSliders[i]), c.shown[i]) << "slider " << kSliders[i];
        for (const int32_t id : kRadios) {
            const bool selected = id == c.music || id == c.whiteBalance || id == c.backlight;
            EXPECT_EQ(driver.IsActive(id), selected) << "radio button " << id;
            EXPECT_TRUE(gtk_widget_get_mapped(driver.Control(id))) << "radio button " << id;
        }
        // GTK keeps one button of a radio group active, so showing no selection takes an extra,
        // unmapped button. It must be active exactly when no shown one is: with whiteBalance 0 and
        // the other two set, only the Auto..Hold group has its hidden button active.
        for (const GtkDialogRadioGroup& group : driver.Widgets().radioGroups) {
            const bool none = !(c.music >= group.first && c.music <= group.last) &&
                              !(c.whiteBalance >= group.first && c.whiteBalance <= group.last) &&
                              !(c.backlight >= group.first && c.backlight <= group.last);
            EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(group.hidden)), none) << "group " << group.first;
            EXPECT_FALSE(gtk_widget_get_mapped(group.hidden)) << "group " << group.first;
        }
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    // Compared again after the run, which also catches a report that came later than the look at
    // the controls.
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Cancelled()}));
}

// Stored values beyond 0..63 show as the nearer end: 200 and 64 become 63, and -7 becomes 0. The
// values 0, 1, 62 and 63 pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Starts, GtkSettingsDialogStartTest,
    ::testing::Values(
        StartCase{"FirstStart", {32, 32, 32, 32, 32}, {32, 32, 32, 32, 32}, IDC_MUSIC_ON, IDC_WB_AUTO,
                  IDC_BACKLIGHT_ON},
        StartCase{"OtherChoices", {0, 63, 1, 62, 17}, {0, 63, 1, 62, 17}, IDC_MUSIC_OFF, IDC_WB_HOLD,
                  IDC_BACKLIGHT_OFF},
        StartCase{"UnknownStoredValues", {200, -7, 64, 32, 32}, {63, 0, 63, 32, 32}, 0, 0, 0},
        StartCase{"UnknownWhiteBalanceOnly", {32, 32, 32, 32, 32}, {32, 32, 32, 32, 32}, IDC_MUSIC_ON, 0,
                  IDC_BACKLIGHT_ON}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(GtkSettingsDialogSliderTest, APositionOutsideTheRangeShowsTheKnobAtThatEnd) {
    struct Case {
        int32_t id;
        int32_t stored;
        double shown;
        bool atLeftEnd;
        bool atRightEnd;
    };
    // Entry i must belong to slider IDC_SLIDER_BRIGHTNESS + i, because the stored values are
    // handed over by index while the checks go by id. 63 and 0 are in range yet touch an end; 32
    // must touch neither.
    const Case cases[] = {
        {IDC_SLIDER_BRIGHTNESS, 200, 63, false, true}, {IDC_SLIDER_CONTRAST, -50, 0, true, false},
        {IDC_SLIDER_HUE, 63, 63, false, true},         {IDC_SLIDER_SATURATION, 0, 0, true, false},
        {IDC_SLIDER_SHARPNESS, 32, 32, false, false},
    };
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    RecordingDialogEvents events(dialog);
    for (int i = 0; i < 5; ++i) events.sliders[i] = cases[i].stored;
    DialogDriver driver(dialog);
    driver.WaitUntilShown();
    driver.Do("look at the knobs", [&] {
        for (const Case& c : cases) {
            int start = 0, end = 0;
            GdkRectangle trough{};
            driver.SliderGeometry(c.id, start, end, trough);
            EXPECT_EQ(driver.SliderValue(c.id), c.shown) << "slider " << c.id;
            // The value alone does not tell where the knob is drawn, so its edges are compared
            // with the trough's: in a trough starting at 10 and 100 wide, a knob at the right end
            // must end at exactly 110.
            EXPECT_EQ(start == trough.x, c.atLeftEnd) << "slider " << c.id << " knob " << start << ".." << end;
            EXPECT_EQ(end == trough.x + trough.width, c.atRightEnd)
                << "slider " << c.id << " knob " << start << ".." << end;
        }
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Cancelled()}));
}

TEST(GtkSettingsDialogRadioTest, TheLogicSelectsOneButtonOrNoneOfAGroup) {
    struct Case {
        int32_t first, last, id;
        // Covers the groups a call does not name as well, so a row depends on those before it:
        // music stays On until the fifth row turns it Off. Reordering rows means working out their
        // expectations again.
        std::vector<int32_t> activeAfter;  // of all eight shown buttons
    };
    // One after another on the same dialog, which starts with On, Auto and On.
    const Case cases[] = {
        {IDC_WB_AUTO, IDC_WB_HOLD, IDC_WB_OUTDOOR, {IDC_MUSIC_ON, IDC_WB_OUTDOOR, IDC_BACKLIGHT_ON}},
        {IDC_WB_AUTO, IDC_WB_HOLD, 0, {IDC_MUSIC_ON, IDC_BACKLIGHT_ON}},
        {IDC_WB_AUTO, IDC_WB_HOLD, IDC_WB_HOLD, {IDC_MUSIC_ON, IDC_WB_HOLD, IDC_BACKLIGHT_ON}},
        {IDC_WB_AUTO, IDC_WB_HOLD, IDC_MUSIC_OFF, {IDC_MUSIC_ON, IDC_BACKLIGHT_ON}},
        {IDC_MUSIC_OFF, IDC_MUSIC_ON, IDC_MUSIC_OFF, {IDC_MUSIC_OFF, IDC_BACKLIGHT_ON}},
        {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF, IDC_BACKLIGHT_OFF, {IDC_MUSIC_OFF, IDC_BACKLIGHT_OFF}},
        {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF, IDC_BACKLIGHT_OFF, {IDC_MUSIC_OFF, IDC_BACKLIGHT_OFF}},
        {IDC_MUSIC_OFF, IDC_MUSIC_ON, -1, {IDC_BACKLIGHT_OFF}},
        {IDC_WB_AUTO, IDC_WB_AUTO, IDC_WB_AUTO, {IDC_WB_AUTO, IDC_BACKLIGHT_OFF}},
    };
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    RecordingDialogEvents events(dialog);
    DialogDriver driver(dialog);
    driver.WaitUntilShown();
    driver.Do("select", [&] {
        for (const Case& c : cases) {
            // An id outside first..last clears the group and selects nothing elsewhere:
            // IDC_MUSIC_OFF over Auto..Hold leaves no white balance button active and music still
            // On. 0 and -1 clear a group too, and selecting the active button again changes
            // nothing.
            dialog.CheckRadioButton(c.first, c.last, c.id);
            for (const int32_t id : kRadios) {
                const bool active = std::find(c.activeAfter.begin(), c.activeAfter.end(), id) != c.activeAfter.end();
                EXPECT_EQ(driver.IsActive(id), active)
                    << "button " << id << " after selecting " << c.id << " over " << c.first << ".." << c.last;
            }
        }
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Cancelled()}))
        << "selections by the logic were reported as clicks";
}

TEST(GtkSettingsDialogRunTest, AModalTopLevelWindowInTheTaskBarWithTheFocusOnOk) {
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    RecordingDialogEvents events(dialog);
    DialogDriver driver(dialog);
    driver.WaitUntilShown();
    driver.Do("look at the window", [&] {
        GtkWindow* window = GTK_WINDOW(driver.Widgets().window);
        EXPECT_TRUE(gtk_window_get_modal(window));
        EXPECT_EQ(gtk_window_get_transient_for(window), nullptr);
        // With no parent window to stand for it, the dialog needs its own task bar entry, so the
        // hint must stay off.
        EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(window));
        EXPECT_EQ(gtk_window_get_focus(window), driver.Control(IDOK));
        EXPECT_STREQ(gtk_window_get_title(window), "LUMO Brivane Screen Saver Setting");
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
}

TEST(GtkSettingsDialogRunTest, EndingWhileSettingUpShowsNothing) {
    // Ends the dialog from inside OnInitDialog and counts the other callbacks, none of which may
    // follow.
    struct EndingAtStart final : SettingsDialogEvents {
        explicit EndingAtStart(SettingsDialogView& view) : view(view) {}
        BOOL OnInitDialog() override {
            view.EndDialog(IDOK);
            return TRUE;
        }
        void OnHScroll(int32_t, int32_t) override { ++others; }
        void OnRadioClicked(int32_t) override { ++others; }
        void OnOK() override { ++others; }
        void OnCancel() override { ++others; }
        SettingsDialogView& view;
        int others = 0;
    };
    GtkSettingsDialog dialog(kLocaleDir, kIcon);
    EndingAtStart events(dialog);
    // RunModal is called directly, as no window appears for a driver to wait for. The IDOK given
    // to EndDialog must come back even though OnInitDialog goes on to return TRUE.
    EXPECT_EQ(dialog.RunModal(events), IDOK);
    EXPECT_EQ(events.others, 0);
    EXPECT_EQ(dialog.Widgets(), nullptr);
}

}  // namespace

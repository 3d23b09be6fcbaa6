// The GTK settings dialog under a user's hands: pointer and keys from the X server
// (XTest) reach the logic as slider moves, radio clicks, OK and Cancel.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/GtkSettingsDialog.h"
#include "tests/gtk/DialogDriver.h"
#include "tests/gtk/RecordingDialogEvents.h"

namespace {

const std::string kLocaleDir = LUMO_BINARY_DIR "/locale";
const std::string kIcon = LUMO_BINARY_DIR "/icons/hicolor/128x128/apps/lumo-brivane.png";

// Each test queues its steps, calls Run, then checks the result, Failure() and the recorded calls.
// Checks on widgets have to sit inside a Do step, because the widgets are gone once Run returns.
// GoogleTest builds a new fixture for each test, so no calls or steps carry over.
class GtkSettingsDialogInputTest : public ::testing::Test {
protected:
    // Waits until the last call received is `call`.
    void WaitForLast(const DialogCall& call) {
        // The printed call becomes part of the step's name, so a timeout says which call never
        // came.
        std::ostringstream name;
        PrintTo(call, &name);
        // Only the newest call is compared, so a drag may report any number of positions on its
        // way to the expected one.
        driver.WaitFor("the logic hears " + name.str(), [this, call] {
            return !events.calls.empty() && events.calls.back() == call;
        });
    }

    // Declared first because the recorder and the driver are both constructed from it and must be
    // destroyed before it.
    GtkSettingsDialog dialog{kLocaleDir, kIcon};
    RecordingDialogEvents events{dialog};
    DialogDriver driver{dialog};
};

TEST_F(GtkSettingsDialogInputTest, DraggingASliderPastItsEndReportsItsLastPosition) {
    driver.WaitUntilShown();
    // The target lies 30% of the trough's width beyond its end, so the value has to stop at the
    // last position, 63.
    driver.Drag(IDC_SLIDER_HUE, 1.3);
    WaitForLast(DialogCall::Scrolled(IDC_SLIDER_HUE, 63));
    driver.Do("look", [this] { EXPECT_EQ(driver.SliderValue(IDC_SLIDER_HUE), 63); });
    // The click gave the slider the focus; the arrow keys move it a step.
    driver.PressKey(XK_Left);
    WaitForLast(DialogCall::Scrolled(IDC_SLIDER_HUE, 62));
    driver.PressKey(XK_Escape);
    // A timeout also returns IDCANCEL, so only the empty Failure() below shows that Escape ended
    // the dialog.
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");

    // The least possible record is Initialised, one scroll to 63, the scroll to 62 and Cancelled.
    // It is an ASSERT because front() and the loop bounds rely on it.
    ASSERT_GE(events.calls.size(), 4u);
    EXPECT_EQ(events.calls.front(), DialogCall::Initialised());
    // Leaves out Initialised at the front and the last two calls, the arrow key's 62 and
    // Cancelled. With four calls only index 1 is checked.
    for (size_t i = 1; i + 2 < events.calls.size(); ++i) {
        EXPECT_EQ(events.calls[i].kind, DialogCall::HScroll);
        EXPECT_EQ(events.calls[i].id, IDC_SLIDER_HUE);
        EXPECT_GE(events.calls[i].position, 32) << "the knob only moved right";
        EXPECT_LE(events.calls[i].position, 63);
    }
}

TEST_F(GtkSettingsDialogInputTest, ASliderShowsTheWholePositionItReports) {
    driver.WaitUntilShown();
    // 0.21 of 63 is 13.23, so a drag can end between two whole positions. The exact stop depends
    // on the knob's size, so the test only bounds it between 0 and 32.
    driver.Drag(IDC_SLIDER_CONTRAST, 0.21);
    driver.WaitFor("the drag is reported", [this] { return events.Last(DialogCall::HScroll) != nullptr; });
    driver.Do("look", [this] {
        // Not null here, since the step before waited for such a call.
        const DialogCall* last = events.Last(DialogCall::HScroll);
        EXPECT_EQ(last->id, IDC_SLIDER_CONTRAST);
        EXPECT_GT(last->position, 0);
        EXPECT_LT(last->position, 32);
        // An exact comparison: a slider left at a fraction while reporting a whole number would
        // fail.
        EXPECT_EQ(driver.SliderValue(IDC_SLIDER_CONTRAST), last->position);
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
}

TEST_F(GtkSettingsDialogInputTest, ClickingOutdoorThenIndoorLeavesOnlyIndoorSelected) {
    driver.WaitUntilShown();
    driver.Click(IDC_WB_OUTDOOR);
    WaitForLast(DialogCall::Clicked(IDC_WB_OUTDOOR));
    driver.Click(IDC_WB_INDOOR);
    WaitForLast(DialogCall::Clicked(IDC_WB_INDOOR));
    driver.Do("look", [this] {
        for (const int32_t id : {IDC_WB_AUTO, IDC_WB_INDOOR, IDC_WB_OUTDOOR, IDC_WB_HOLD})
            EXPECT_EQ(driver.IsActive(id), id == IDC_WB_INDOOR) << "button " << id;
        // The other groups keep their selection, which shows that the white-balance clicks act on
        // their own group alone.
        EXPECT_TRUE(driver.IsActive(IDC_MUSIC_ON));
        EXPECT_TRUE(driver.IsActive(IDC_BACKLIGHT_ON));
    });
    // Enter on a radio button is OK.
    driver.PressKey(XK_Return);
    EXPECT_EQ(driver.Run(events), IDOK);
    EXPECT_EQ(driver.Failure(), "");
    // Comparing the whole list also proves that Outdoor losing its selection is not reported as a
    // click of its own.
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Clicked(IDC_WB_OUTDOOR),
                                                     DialogCall::Clicked(IDC_WB_INDOOR), DialogCall::Confirmed()}));
}

TEST_F(GtkSettingsDialogInputTest, ClickingTheSelectedButtonStillReachesTheLogic) {
    // Clicking a radio button that is already active changes no state, so GTK emits no toggled
    // signal for it; the report has to come from the click itself.
    events.music = IDC_MUSIC_ON;
    driver.WaitUntilShown();
    driver.Click(IDC_MUSIC_ON);
    WaitForLast(DialogCall::Clicked(IDC_MUSIC_ON));
    driver.Do("look", [this] {
        EXPECT_TRUE(driver.IsActive(IDC_MUSIC_ON));
        EXPECT_FALSE(driver.IsActive(IDC_MUSIC_OFF));
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Clicked(IDC_MUSIC_ON),
                                                     DialogCall::Cancelled()}));
}

TEST_F(GtkSettingsDialogInputTest, AGroupWithNothingSelectedTakesAClick) {
    // With 0 no button of the group starts active, so this click has no previous selection to
    // replace.
    events.whiteBalance = 0;
    driver.WaitUntilShown();
    driver.Click(IDC_WB_AUTO);
    WaitForLast(DialogCall::Clicked(IDC_WB_AUTO));
    driver.Do("look", [this] { EXPECT_TRUE(driver.IsActive(IDC_WB_AUTO)); });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
}

TEST_F(GtkSettingsDialogInputTest, ASelectionMadeByTheLogicWhileHandlingAClickIsNotReportedAgain) {
    // Makes the recorder answer the click on Outdoor by selecting Hold, a change of selection from
    // inside the click's own handling.
    events.selectInstead[IDC_WB_OUTDOOR] = IDC_WB_HOLD;
    driver.WaitUntilShown();
    driver.Click(IDC_WB_OUTDOOR);
    WaitForLast(DialogCall::Clicked(IDC_WB_OUTDOOR));
    driver.Do("look", [this] {
        EXPECT_TRUE(driver.IsActive(IDC_WB_HOLD));
        EXPECT_FALSE(driver.IsActive(IDC_WB_OUTDOOR));
    });
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    // A Clicked entry for Hold in this list would mean that the dialog took the logic's own
    // selection for a user's click.
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Clicked(IDC_WB_OUTDOOR),
                                                     DialogCall::Cancelled()}));
}

// Tab goes through the controls in the template's order: of a radio group only the
// selected button, or every button when none is.
struct TabOrder {
    // Also the suffix of the test's name, so it must be unique and contain only characters that
    // GoogleTest accepts there.
    const char* name;
    int32_t whiteBalance;
    // Needs at least two entries, because the test steps back to the one before the last.
    std::vector<int32_t> order;  // from OK on
};

// GoogleTest finds this by argument type and uses it in messages; without it the parameter would
// be printed as raw bytes.
void PrintTo(const TabOrder& t, std::ostream* out) { *out << t.name; }

// Uses WithParamInterface because the base fixture already derives from ::testing::Test, and
// TestWithParam would bring in a second one.
class GtkSettingsDialogTabTest : public GtkSettingsDialogInputTest, public ::testing::WithParamInterface<TabOrder> {
protected:
    void WaitForFocus(int32_t id) {
        driver.WaitFor("the focus on control " + std::to_string(id), [this, id] {
            // Each key is followed by this wait, so a wrong stop is named at the key press where
            // it happens.
            return gtk_window_get_focus(GTK_WINDOW(driver.Widgets().window)) == driver.Control(id);
        });
    }
};

// With ten stops, nine Tabs lead from OK to Sharpness and the tenth wraps round to OK. Shift+Tab
// then goes back over the wrap to Sharpness, and once more to Saturation.
TEST_P(GtkSettingsDialogTabTest, TabFollowsTheTemplate) {
    const TabOrder& t = GetParam();
    events.whiteBalance = t.whiteBalance;
    driver.WaitUntilShown();
    // No key has been sent yet, so this checks that the dialog opens with the focus on OK.
    WaitForFocus(IDOK);
    for (size_t i = 1; i < t.order.size(); ++i) {
        driver.PressKey(XK_Tab);
        WaitForFocus(t.order[i]);
    }
    driver.PressKey(XK_Tab);
    WaitForFocus(IDOK);
    driver.PressKey(XK_Tab, XK_Shift_L);
    WaitForFocus(t.order.back());
    driver.PressKey(XK_Tab, XK_Shift_L);
    WaitForFocus(t.order[t.order.size() - 2]);
    driver.PressKey(XK_Escape);
    EXPECT_EQ(driver.Run(events), IDCANCEL);
    EXPECT_EQ(driver.Failure(), "");
    // Moving the focus must report nothing: passing over radio buttons selects none of them, and
    // passing over sliders moves none.
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), DialogCall::Cancelled()}));
}

// The two rows differ only in the white-balance group: one stop when Auto is selected, four when
// nothing is, which makes 10 stops against 13.
INSTANTIATE_TEST_SUITE_P(
    Selections, GtkSettingsDialogTabTest,
    ::testing::Values(TabOrder{"AutoSelected",
                               IDC_WB_AUTO,
                               {IDOK, IDCANCEL, IDC_MUSIC_ON, IDC_WB_AUTO, IDC_BACKLIGHT_ON, IDC_SLIDER_BRIGHTNESS,
                                IDC_SLIDER_CONTRAST, IDC_SLIDER_HUE, IDC_SLIDER_SATURATION, IDC_SLIDER_SHARPNESS}},
                      TabOrder{"NoneSelected",
                               0,
                               {IDOK, IDCANCEL, IDC_MUSIC_ON, IDC_WB_AUTO, IDC_WB_INDOOR, IDC_WB_OUTDOOR, IDC_WB_HOLD,
                                IDC_BACKLIGHT_ON, IDC_SLIDER_BRIGHTNESS, IDC_SLIDER_CONTRAST, IDC_SLIDER_HUE,
                                IDC_SLIDER_SATURATION, IDC_SLIDER_SHARPNESS}}),
    [](const ::testing::TestParamInfo<TabOrder>& info) { return std::string(info.param.name); });

// The ways to end the dialog.
struct Ending {
    const char* name;
    // Declares the enumeration and the member that holds its value together.
    enum Way { ClickOk, ClickCancel, Escape, Return, CloseBox } way;
    int32_t result;
    DialogCall call;
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class GtkSettingsDialogEndingTest : public GtkSettingsDialogInputTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(GtkSettingsDialogEndingTest, EndsThroughTheLogic) {
    const Ending& e = GetParam();
    driver.WaitUntilShown();
    // A new way needs a case here. Without one no step ends the dialog, and the run fails after
    // the default 20 seconds with "the dialog did not end".
    switch (e.way) {
    case Ending::ClickOk: driver.Click(IDOK); break;
    case Ending::ClickCancel: driver.Click(IDCANCEL); break;
    case Ending::Escape: driver.PressKey(XK_Escape); break;
    case Ending::Return: driver.PressKey(XK_Return); break;
    case Ending::CloseBox: driver.RequestClose(); break;
    }
    EXPECT_EQ(driver.Run(events), e.result);
    EXPECT_EQ(driver.Failure(), "");
    // Exactly one call after Initialised, so each way of ending asks the logic once and reports no
    // click on the button as well.
    EXPECT_EQ(events.calls, (std::vector<DialogCall>{DialogCall::Initialised(), e.call}));
    EXPECT_EQ(dialog.Widgets(), nullptr) << "the window outlived the run";
}

// Five ways lead to two outcomes: the OK button and Return confirm, while the Cancel button,
// Escape and the close box cancel.
INSTANTIATE_TEST_SUITE_P(Ways, GtkSettingsDialogEndingTest,
                         ::testing::Values(Ending{"ClickOk", Ending::ClickOk, IDOK, DialogCall::Confirmed()},
                                           Ending{"Return", Ending::Return, IDOK, DialogCall::Confirmed()},
                                           Ending{"ClickCancel", Ending::ClickCancel, IDCANCEL,
                                                  DialogCall::Cancelled()},
                                           Ending{"Escape", Ending::Escape, IDCANCEL, DialogCall::Cancelled()},
                                           Ending{"CloseBox", Ending::CloseBox, IDCANCEL, DialogCall::Cancelled()}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace

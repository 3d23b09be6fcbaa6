/*
 * Carries eight values between the store, a working copy and the dialog's controls. OnInitDialog
 * fills the copy and shows it, slider and radio events then change the copy, and OnOK is the one
 * step that writes the copy back. Two tables tie control ids to fields through member pointers, so
 * the event handlers need no branch per control. OnInitDialog has to run before OnOK, which writes
 * whatever the copy holds at that moment.
 */
#include "settings/SettingsDialog.h"

namespace {

struct Slider {
    int32_t id;
    const char* name;
    uint32_t CameraSettings::*field;
};

// In the order the dialog initialises them.
constexpr Slider kSliders[] = {
    {IDC_SLIDER_BRIGHTNESS, CameraSettings::kBrightness, &CameraSettings::brightness},
    {IDC_SLIDER_CONTRAST, CameraSettings::kContrast, &CameraSettings::contrast},
    {IDC_SLIDER_HUE, CameraSettings::kHue, &CameraSettings::hue},
    {IDC_SLIDER_SATURATION, CameraSettings::kSaturation, &CameraSettings::saturation},
    {IDC_SLIDER_SHARPNESS, CameraSettings::kSharpness, &CameraSettings::sharpness},
};

struct Radio {
    int32_t id;
    int32_t first, last;  // the button's group
    uint32_t CameraSettings::*field;
    uint32_t value;
};

// For white balance, `value` must equal the button's index in kWhiteBalanceButtons, because a
// click stores the value and OnInitDialog later turns it back into a button by index: 2 is
// IDC_WB_OUTDOOR in both places. The backlight rows are tied to kBacklightButtons in the same way.
constexpr Radio kRadios[] = {
    {IDC_MUSIC_ON, IDC_MUSIC_OFF, IDC_MUSIC_ON, &CameraSettings::backgroundMusic, 1},
    {IDC_MUSIC_OFF, IDC_MUSIC_OFF, IDC_MUSIC_ON, &CameraSettings::backgroundMusic, 0},
    {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF, &CameraSettings::backlightCompensation, 0},
    {IDC_BACKLIGHT_OFF, IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF, &CameraSettings::backlightCompensation, 1},
    {IDC_WB_AUTO, IDC_WB_AUTO, IDC_WB_HOLD, &CameraSettings::whiteBalance, 0},
    {IDC_WB_INDOOR, IDC_WB_AUTO, IDC_WB_HOLD, &CameraSettings::whiteBalance, 1},
    {IDC_WB_OUTDOOR, IDC_WB_AUTO, IDC_WB_HOLD, &CameraSettings::whiteBalance, 2},
    {IDC_WB_HOLD, IDC_WB_AUTO, IDC_WB_HOLD, &CameraSettings::whiteBalance, 3},
};

constexpr int32_t kWhiteBalanceButtons[] = {IDC_WB_AUTO, IDC_WB_INDOOR, IDC_WB_OUTDOOR, IDC_WB_HOLD};
constexpr int32_t kBacklightButtons[] = {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF};

}  // namespace

SettingsDialog::SettingsDialog(Registry* registry, SettingsDialogView& view) : store_(registry), view_(view) {}

// The destructor of store_ closes the key again right after this, which does nothing on a closed
// key.
SettingsDialog::~SettingsDialog() { store_.CloseKey(); }

BOOL SettingsDialog::OnInitDialog() {
    settings_.backgroundMusic = store_.ReadValue(CameraSettings::kBackgroundMusic, 1);
    view_.CheckRadioButton(IDC_MUSIC_OFF, IDC_MUSIC_ON, settings_.backgroundMusic != 0 ? IDC_MUSIC_ON : IDC_MUSIC_OFF);

    for (const Slider& slider : kSliders) {
        // A slider with no stored value starts at 32, about the middle of 0 to 63, and ReadValue
        // puts that 32 in the store as well.
        const uint32_t value = store_.ReadValue(slider.name, 32);
        settings_.*slider.field = value;
        // The range goes in before the position, so the position is set against 0 to 63. The clamp
        // below compares as unsigned before it casts: a stored 4294967295 would become -1 as
        // int32_t, but is shown as 63.
        view_.SetSliderRange(slider.id, kSliderMinimum, kSliderMaximum);
        // A stored value beyond the range shows the nearest end; the working copy keeps it.
        view_.SetSliderPos(slider.id, value > static_cast<uint32_t>(kSliderMaximum) ? kSliderMaximum
                                                                                   : static_cast<int32_t>(value));
    }

    settings_.whiteBalance = store_.ReadValue(CameraSettings::kWhiteBalance, 0);
    // The test keeps the index inside the four buttons. With a stored 7 no button is selected here
    // and the copy still holds the 7.
    if (settings_.whiteBalance < 4)
        view_.CheckRadioButton(IDC_WB_AUTO, IDC_WB_HOLD, kWhiteBalanceButtons[settings_.whiteBalance]);

    settings_.backlightCompensation = store_.ReadValue(CameraSettings::kBacklightCompensation, 0);
    if (settings_.backlightCompensation < 2)
        view_.CheckRadioButton(IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF, kBacklightButtons[settings_.backlightCompensation]);
    return TRUE;
}

void SettingsDialog::OnHScroll(int32_t id, int32_t position) {
    for (const Slider& slider : kSliders)
        if (slider.id == id) settings_.*slider.field = static_cast<uint32_t>(position);
}

void SettingsDialog::OnRadioClicked(int32_t id) {
    for (const Radio& radio : kRadios) {
        if (radio.id != id) continue;
        view_.CheckRadioButton(radio.first, radio.last, radio.id);
        settings_.*radio.field = radio.value;
    }
}

void SettingsDialog::OnOK() {
    store_.WriteValue(CameraSettings::kBrightness, settings_.brightness);
    store_.WriteValue(CameraSettings::kContrast, settings_.contrast);
    store_.WriteValue(CameraSettings::kHue, settings_.hue);
    store_.WriteValue(CameraSettings::kSaturation, settings_.saturation);
    store_.WriteValue(CameraSettings::kSharpness, settings_.sharpness);
    store_.WriteValue(CameraSettings::kWhiteBalance, settings_.whiteBalance);
    store_.WriteValue(CameraSettings::kBacklightCompensation, settings_.backlightCompensation);
    store_.WriteValue(CameraSettings::kBackgroundMusic, settings_.backgroundMusic);
    view_.EndDialog(IDOK);
}

void SettingsDialog::OnCancel() { view_.EndDialog(IDCANCEL); }

// The settings dialog's window as its logic sees it: controls by their numbers, radio
// groups selected over a range, five sliders, and the end of the modal run. The toolkit
// view calls the logic's handlers (SettingsDialogEvents) when the user acts.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// Control numbers of the dialog.
enum SettingsControl : int32_t {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_MUSIC_OFF = 1000,
    IDC_MUSIC_ON = 1001,
    IDC_SLIDER_BRIGHTNESS = 1005,
    IDC_SLIDER_CONTRAST = 1006,
    IDC_SLIDER_HUE = 1007,
    IDC_SLIDER_SATURATION = 1008,
    IDC_SLIDER_SHARPNESS = 1009,
    IDC_BACKLIGHT_ON = 1013,
    IDC_BACKLIGHT_OFF = 1014,
    IDC_WB_AUTO = 1015,
    IDC_WB_INDOOR = 1016,
    IDC_WB_OUTDOOR = 1017,
    IDC_WB_HOLD = 1018,
};

class SettingsDialogView {
public:
    virtual ~SettingsDialogView() = default;
    // Selects radio button `id` and clears the others of `first`..`last`.
    virtual void CheckRadioButton(int32_t first, int32_t last, int32_t id) = 0;
    // The range of slider `id` (no redraw needed).
    virtual void SetSliderRange(int32_t id, int32_t minimum, int32_t maximum) = 0;
    // Shows slider `id` at `position`; a position outside its range shows the nearest end.
    virtual void SetSliderPos(int32_t id, int32_t position) = 0;
    // Ends the modal run with `result` (IDOK or IDCANCEL).
    virtual void EndDialog(int32_t result) = 0;
};

// What the view tells the logic.
class SettingsDialogEvents {
public:
    virtual ~SettingsDialogEvents() = default;
    // Once, when the dialog's controls exist, before it is shown; TRUE to focus the
    // first control.
    virtual BOOL OnInitDialog() = 0;
    // The user moved slider `id` (by pointer or keys) to `position`, a whole number in
    // its range.
    virtual void OnHScroll(int32_t id, int32_t position) = 0;
    // The user clicked radio button `id`.
    virtual void OnRadioClicked(int32_t id) = 0;
    // OK pressed (or Enter).
    virtual void OnOK() = 0;
    // Cancel, Escape or the window's close box.
    virtual void OnCancel() = 0;
};

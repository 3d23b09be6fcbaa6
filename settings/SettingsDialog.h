// The settings dialog's logic: a working copy of the eight settings, filled from the
// store when the dialog initialises, changed only by the user's slider moves and radio
// clicks, written to the store on OK. A stored value the controls cannot show (a
// brightness of 200, a white balance of 7, music 5) is written back unchanged unless
// the user changes that control. Main thread only.
#pragma once

#include <cstdint>

#include "platform/SettingsDialogView.h"
#include "settings/CameraSettings.h"
#include "settings/SettingsStore.h"

class SettingsDialog final : public SettingsDialogEvents {
public:
    static constexpr int32_t kSliderMinimum = 0;
    static constexpr int32_t kSliderMaximum = 63;

    // Opens the store; `registry` (may be null) and `view` must outlive the dialog.
    SettingsDialog(Registry* registry, SettingsDialogView& view);
    // Closes the store.
    ~SettingsDialog() override;

    // Music first, then the five sliders, white balance and backlight compensation, each
    // read from the store (a missing value is stored with its default on the way) and
    // shown.
    BOOL OnInitDialog() override;
    // Slider moves store the slider's position; other senders change nothing.
    void OnHScroll(int32_t id, int32_t position) override;
    // Selects the button over its group and sets the working copy.
    void OnRadioClicked(int32_t id) override;
    // Writes the eight values in order, then ends the dialog with IDOK.
    void OnOK() override;
    // Ends the dialog with IDCANCEL without writing.
    void OnCancel() override;

    // The working copy.
    const CameraSettings& Settings() const { return settings_; }

private:
    SettingsStore store_;
    SettingsDialogView& view_;
    CameraSettings settings_;
};

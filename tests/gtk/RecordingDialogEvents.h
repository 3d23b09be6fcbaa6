// Stands in for the settings dialog's logic in the view's tests: at start it sets the
// sliders' range 0..63, their positions and each radio group's selection (none for an
// unknown stored value), as the logic does; a radio click selects the button over its
// group; OK and Cancel end the dialog. Every call it receives is recorded, in order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "platform/SettingsDialogView.h"

struct DialogCall {
    enum Kind { Init, HScroll, Radio, Ok, Cancel };
    Kind kind = Init;
    int32_t id = 0;
    int32_t position = 0;
    bool operator==(const DialogCall&) const = default;

    static DialogCall Initialised() { return {Init, 0, 0}; }
    static DialogCall Scrolled(int32_t id, int32_t position) { return {HScroll, id, position}; }
    static DialogCall Clicked(int32_t id) { return {Radio, id, 0}; }
    static DialogCall Confirmed() { return {Ok, 0, 0}; }
    static DialogCall Cancelled() { return {Cancel, 0, 0}; }
};

void PrintTo(const DialogCall& call, std::ostream* out);

class RecordingDialogEvents final : public SettingsDialogEvents {
public:
    explicit RecordingDialogEvents(SettingsDialogView& view) : view_(view) {}

    // Shown at start: the positions of sliders 1005..1009, and the selected button of
    // each group (0: none, as for an unknown stored value).
    std::array<int32_t, 5> sliders{32, 32, 32, 32, 32};
    int32_t music = IDC_MUSIC_ON;
    int32_t whiteBalance = IDC_WB_AUTO;
    int32_t backlight = IDC_BACKLIGHT_ON;
    // A click on the key selects the value instead of the clicked button.
    std::map<int32_t, int32_t> selectInstead;

    std::vector<DialogCall> calls;

    // The last call of `kind`, or null.
    const DialogCall* Last(DialogCall::Kind kind) const;

    BOOL OnInitDialog() override;
    void OnHScroll(int32_t id, int32_t position) override;
    void OnRadioClicked(int32_t id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    SettingsDialogView& view_;
};

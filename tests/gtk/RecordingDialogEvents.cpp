/*
 * Callbacks are recorded in `calls` before they act on the view, so the order holds even if a view
 * call leads to another callback. Start-up and radio clicks both go through Select, which finds
 * the group from the id. OK and Cancel end the dialog with their own ids.
 */
#include "tests/gtk/RecordingDialogEvents.h"

namespace {

struct GroupRange {
    int32_t first;
    int32_t last;
};

// Both ends count, so first must be the lower id: backlight starts at On, music at Off.
constexpr GroupRange kGroups[] = {
    {IDC_MUSIC_OFF, IDC_MUSIC_ON},
    {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF},
    {IDC_WB_AUTO, IDC_WB_HOLD},
};

// An id in no range, such as 0, makes no call.
void Select(SettingsDialogView& view, int32_t id) {
    for (const GroupRange& group : kGroups)
        if (id >= group.first && id <= group.last) view.CheckRadioButton(group.first, group.last, id);
}

}  // namespace

void PrintTo(const DialogCall& call, std::ostream* out) {
    switch (call.kind) {
    case DialogCall::Init: *out << "OnInitDialog"; break;
    case DialogCall::HScroll: *out << "OnHScroll(" << call.id << ", " << call.position << ")"; break;
    case DialogCall::Radio: *out << "OnRadioClicked(" << call.id << ")"; break;
    case DialogCall::Ok: *out << "OnOK"; break;
    case DialogCall::Cancel: *out << "OnCancel"; break;
    }
}

// The pointer goes into `calls` and may dangle once another call is recorded.
const DialogCall* RecordingDialogEvents::Last(DialogCall::Kind kind) const {
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
        if (call->kind == kind) return &*call;
    return nullptr;
}

BOOL RecordingDialogEvents::OnInitDialog() {
    calls.push_back(DialogCall::Initialised());
    Select(view_, music);
    for (int32_t i = 0; i < 5; ++i) {
        view_.SetSliderRange(IDC_SLIDER_BRIGHTNESS + i, 0, 63);
        // Positions go out unclamped, 200 included; limiting them is left to the view.
        view_.SetSliderPos(IDC_SLIDER_BRIGHTNESS + i, sliders[i]);
    }
    Select(view_, whiteBalance);
    Select(view_, backlight);
    return TRUE;
}

void RecordingDialogEvents::OnHScroll(int32_t id, int32_t position) {
    calls.push_back(DialogCall::Scrolled(id, position));
}

void RecordingDialogEvents::OnRadioClicked(int32_t id) {
    calls.push_back(DialogCall::Clicked(id));
    const auto instead = selectInstead.find(id);
    Select(view_, instead == selectInstead.end() ? id : instead->second);
}

void RecordingDialogEvents::OnOK() {
    calls.push_back(DialogCall::Confirmed());
    view_.EndDialog(IDOK);
}

void RecordingDialogEvents::OnCancel() {
    calls.push_back(DialogCall::Cancelled());
    view_.EndDialog(IDCANCEL);
}

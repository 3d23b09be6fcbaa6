/*
 * Stores the state of the dialog's controls in maps by control id, so that it can be read back
 * without a window.
 */
#include "platform/fake/FakeSettingsDialogView.h"

#include <algorithm>

void FakeSettingsDialogView::CheckRadioButton(int32_t first, int32_t last, int32_t id) {
    calls.push_back("CheckRadioButton " + std::to_string(first) + " " + std::to_string(last) + " " +
                    std::to_string(id));
    // An id outside the group clears the selection: for a group of 10 to 12, id 11 stores 11 and
    // id 20 stores 0.
    selected[first] = (id >= first && id <= last) ? id : 0;
}

void FakeSettingsDialogView::SetSliderRange(int32_t id, int32_t minimum, int32_t maximum) {
    calls.push_back("SetSliderRange " + std::to_string(id));
    ranges[id] = {minimum, maximum};
}

void FakeSettingsDialogView::SetSliderPos(int32_t id, int32_t position) {
    calls.push_back("SetSliderPos " + std::to_string(id) + " " + std::to_string(position));
    auto range = ranges.find(id);
    // The limit applies only now: with a range of 0 to 10, position 15 is stored as 10, but a
    // range set later does not move it.
    positions[id] = range == ranges.end() ? position : std::clamp(position, range->second.first, range->second.second);
}

void FakeSettingsDialogView::EndDialog(int32_t value) {
    calls.push_back("EndDialog " + std::to_string(value));
    result = value;
}

int32_t FakeSettingsDialogView::Selected(int32_t first) const {
    auto it = selected.find(first);
    return it == selected.end() ? 0 : it->second;
}

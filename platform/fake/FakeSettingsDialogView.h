// The settings dialog's window in memory: which radio button of each group is selected
// (0 for none), where each slider stands, how the dialog ended; every call recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/SettingsDialogView.h"

class FakeSettingsDialogView final : public SettingsDialogView {
public:
    void CheckRadioButton(int32_t first, int32_t last, int32_t id) override;
    void SetSliderRange(int32_t id, int32_t minimum, int32_t maximum) override;
    void SetSliderPos(int32_t id, int32_t position) override;
    void EndDialog(int32_t result) override;

    // The selected button of the group that starts at `first`, 0 when none.
    int32_t Selected(int32_t first) const;

    std::map<int32_t, int32_t> selected;  // by the group's first id
    std::map<int32_t, std::pair<int32_t, int32_t>> ranges;
    std::map<int32_t, int32_t> positions;
    int32_t result = 0;  // 0 while the dialog runs
    std::vector<std::string> calls;
};

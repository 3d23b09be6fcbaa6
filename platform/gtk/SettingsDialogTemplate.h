// The settings dialog's template: its caption, size and items in dialog units (a
// quarter of the dialog font's average character width across, an eighth of its height
// down), with the English texts, which are also the keys of the translation catalogue.
// Plain data: no toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DialogItemKind { DefaultButton, Button, RadioButton, Slider, Text, GroupBox };

struct DialogRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct DialogItem {
    DialogItemKind kind = DialogItemKind::Text;
    int32_t id = 0;            // control number; 0 for static items
    const char* text = "";     // English; empty for sliders
    DialogRect rect;
    bool centred = false;      // texts: centred rather than left-aligned
    // A catalogue key whose translation may give the item another place and size (and a
    // text another alignment; see ParsePlacement); null when the item has no such key.
    const char* placementKey = nullptr;
};

// Radio buttons `first`..`last` form one group.
struct DialogRadioGroup {
    int32_t first = 0;
    int32_t last = 0;
};

struct DialogTemplate {
    const char* caption = "";
    int32_t width = 0;
    int32_t height = 0;
    std::vector<DialogItem> controls;  // in tab order
    std::vector<DialogItem> statics;   // texts and group boxes
    std::vector<DialogRadioGroup> radioGroups;
};

// The settings dialog.
const DialogTemplate& SettingsDialogTemplate();

// Reads a translated placement "x,y,width,height,left" (or "...,center") into `rect` and
// `centred`; false, leaving both alone, for anything else (an untranslated key among it).
bool ParsePlacement(const std::string& placement, DialogRect& rect, bool& centred);

/*
 * Holds the settings dialog's layout as constant data and parses the placements that translations
 * may supply. Small helpers fill one item each, Build gathers them into lists, and the accessor
 * builds the result once and keeps it. The window code walks those lists to create widgets; for an
 * item with a placement key it passes the translated string to ParsePlacement and keeps the
 * rectangle given here when that fails.
 */
#include "platform/gtk/SettingsDialogTemplate.h"

#include <cstdio>

#include "platform/SettingsDialogView.h"

namespace {

DialogItem Control(DialogItemKind kind, int32_t id, const char* text, DialogRect rect) {
    DialogItem item;
    item.kind = kind;
    item.id = id;
    item.text = text;
    item.rect = rect;
    return item;
}

// The item with a catalogue key that may give it another place in a language.
DialogItem Placed(DialogItem item, const char* placementKey) {
    item.placementKey = placementKey;
    return item;
}

DialogItem Static(DialogItemKind kind, const char* text, DialogRect rect) {
    return Control(kind, 0, text, rect);
}

DialogTemplate Build() {
    using K = DialogItemKind;
    DialogTemplate t;
    t.caption = "LUMO Brivane Screen Saver Setting";
    t.width = 365;
    t.height = 244;
    t.controls = {
        Control(K::DefaultButton, IDOK, "OK", {211, 217, 70, 20}),
        Control(K::Button, IDCANCEL, "Cancel", {285, 217, 70, 20}),
        Control(K::RadioButton, IDC_MUSIC_OFF, "Off", {80, 84, 27, 10}),
        Control(K::RadioButton, IDC_MUSIC_ON, "On", {33, 84, 27, 10}),
        Placed(Control(K::RadioButton, IDC_WB_AUTO, "Auto", {33, 126, 41, 10}), "auto-placement"),
        Placed(Control(K::RadioButton, IDC_WB_INDOOR, "Indoor", {33, 144, 42, 10}), "indoor-placement"),
        Placed(Control(K::RadioButton, IDC_WB_OUTDOOR, "Outdoor", {80, 143, 47, 10}), "outdoor-placement"),
        Control(K::RadioButton, IDC_WB_HOLD, "Hold", {80, 125, 41, 10}),
        Control(K::RadioButton, IDC_BACKLIGHT_ON, "On", {33, 177, 27, 10}),
        Control(K::RadioButton, IDC_BACKLIGHT_OFF, "Off", {80, 177, 27, 10}),
        Control(K::Slider, IDC_SLIDER_BRIGHTNESS, "", {167, 31, 175, 15}),
        Control(K::Slider, IDC_SLIDER_CONTRAST, "", {167, 66, 175, 15}),
        Control(K::Slider, IDC_SLIDER_HUE, "", {167, 101, 175, 15}),
        Control(K::Slider, IDC_SLIDER_SATURATION, "", {167, 136, 175, 15}),
        Control(K::Slider, IDC_SLIDER_SHARPNESS, "", {167, 171, 175, 15}),
    };

    DialogItem intro = Static(K::Text, "You can adjust the camera and BGM for this screen saver.", {7, 33, 136, 30});
    intro.centred = true;
    intro.placementKey = "intro-placement";
    t.statics = {
        intro,
        Static(K::GroupBox, "BGM", {13, 73, 120, 25}),
        Static(K::GroupBox, "White balance", {13, 110, 120, 50}),
        Static(K::GroupBox, "Backlight compensation", {13, 166, 120, 25}),
        Static(K::GroupBox, "Brightness", {151, 21, 205, 30}),
        Static(K::GroupBox, "Contrast", {151, 56, 205, 30}),
        Static(K::GroupBox, "Hue", {151, 91, 205, 30}),
        Static(K::GroupBox, "Saturation", {151, 126, 205, 30}),
        Static(K::GroupBox, "Sharpness", {151, 161, 205, 30}),
    };
    // The ends of the five sliders: weaker on the left, stronger on the right.
    for (const int32_t y : {35, 70, 105, 140, 175}) t.statics.push_back(Static(K::Text, "-", {160, y, 7, 8}));
    // The sliders run from x 167 to 342: the minus signs end at 160 + 7 = 167 and the plus signs
    // start at 345. Each y is 4 below the top of its slider, 35 for the one at 31.
    for (const int32_t y : {35, 70, 105, 140, 175}) t.statics.push_back(Static(K::Text, "+", {345, y, 8, 8}));

    // The window code tests membership by number, first <= id <= last, so the numbers of one group
    // must lie within its pair and outside the other pairs.
    t.radioGroups = {
        {IDC_MUSIC_OFF, IDC_MUSIC_ON},
        {IDC_BACKLIGHT_ON, IDC_BACKLIGHT_OFF},
        {IDC_WB_AUTO, IDC_WB_HOLD},
    };
    return t;
}

}  // namespace

const DialogTemplate& SettingsDialogTemplate() {
    static const DialogTemplate kTemplate = Build();
    return kTemplate;
}

bool ParsePlacement(const std::string& placement, DialogRect& rect, bool& centred) {
    int x = 0, y = 0, width = 0, height = 0, consumed = 0;
    char alignment[8] = {};
    // All five conversions must succeed, and %n, which is not counted among them, must land on the
    // end of the string. "7,33,136,30,left" gives 5 and consumes 16 of 16 characters; one trailing
    // blank leaves 16 of 17 and fails. Negative x and y are accepted.
    if (std::sscanf(placement.c_str(), "%d,%d,%d,%d,%7[a-z]%n", &x, &y, &width, &height, alignment, &consumed) != 5 ||
        consumed != static_cast<int>(placement.size()) || width <= 0 || height <= 0)
        return false;
    const std::string align = alignment;
    if (align != "left" && align != "center") return false;
    // Written only after every check, because the window code ignores the returned value and goes
    // on with whatever the rectangle holds.
    rect = {x, y, width, height};
    centred = align == "center";
    return true;
}

// The GTK widgets of the settings dialog while it runs: for the view's own code and for
// tests that look at or drive the real widgets. Only GTK code includes this.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <vector>

// One radio group: its buttons are the controls `first`..`last`; `hidden` is a member
// that is never shown and is the active one whenever none of the shown buttons is.
struct GtkDialogRadioGroup {
    int32_t first = 0;
    int32_t last = 0;
    GtkWidget* hidden = nullptr;
};

struct GtkDialogWidgets {
    GtkWidget* window = nullptr;             // the dialog's top-level window
    GtkWidget* fixed = nullptr;              // holds every control and static item
    std::map<int32_t, GtkWidget*> controls;  // radio buttons, sliders, OK and Cancel by number
    std::vector<GtkWidget*> tabOrder;        // the controls in the template's order
    std::vector<GtkWidget*> statics;         // texts (GtkLabel) and group boxes (GtkFrame), in template order
    std::vector<GtkDialogRadioGroup> radioGroups;
};

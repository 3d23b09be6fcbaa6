// Drives a running settings dialog the way a user does: its steps run one after another
// on the dialog's own main loop (each again and again until it reports done) while
// RunModal runs, and input goes to the X server through XTest from a separate
// connection, so GTK receives real pointer and key events.
#pragma once

#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/GtkDialogWidgets.h"
#include "platform/gtk/GtkSettingsDialog.h"

class DialogDriver {
public:
    explicit DialogDriver(GtkSettingsDialog& dialog);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Runs the dialog with `events` through the steps added so far and returns RunModal's
    // result. A step that is not done within `limit`, or a dialog still open that long
    // after the last step, ends the run with IDCANCEL and is named by Failure().
    int32_t Run(SettingsDialogEvents& events, std::chrono::seconds limit = std::chrono::seconds(20));
    // Empty when every step was done and the dialog ended.
    const std::string& Failure() const { return failure_; }

    // Steps.
    void WaitFor(const std::string& what, std::function<bool()> condition);
    void Do(const std::string& what, std::function<void()> action);
    // The window mapped, drawn at least once, and holding the keyboard focus.
    void WaitUntilShown();
    // The pointer over the centre of control `id` (until GTK sees it there), then a left
    // click.
    void Click(int32_t id);
    // Presses the left button on slider `id`'s knob, moves to `fraction` of the width of
    // its trough (beyond 1: past the right end) and releases.
    void Drag(int32_t id, double fraction);
    // A key pressed and released, with `modifier` (a keysym such as Shift_L, or 0) held.
    void PressKey(unsigned long keysym, unsigned long modifier = 0);
    // Asks the window to close, as a window manager's close box does.
    void RequestClose();

    // For use inside steps, while the dialog runs.
    const GtkDialogWidgets& Widgets() const { return *dialog_.Widgets(); }
    GtkWidget* Control(int32_t id) const { return Widgets().controls.at(id); }
    bool IsActive(int32_t id) const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(id))); }
    double SliderValue(int32_t id) const { return gtk_range_get_value(GTK_RANGE(Control(id))); }
    // The knob of slider `id` along the slider, and the trough, in the slider's own
    // coordinates.
    void SliderGeometry(int32_t id, int& knobStart, int& knobEnd, GdkRectangle& trough) const;

private:
    struct Step {
        std::string what;
        std::function<bool()> done;
    };
    static gboolean Tick(gpointer self);
    bool Advance();
    void MovePointerTo(GtkWidget* widget, int x, int y);

    GtkSettingsDialog& dialog_;
    Display* display_ = nullptr;
    guint source_ = 0;  // the timer that runs the steps
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::chrono::steady_clock::time_point stepStarted_;
    std::chrono::seconds limit_{20};
    std::string failure_;
    bool drawn_ = false;
    const GtkDialogWidgets* watched_ = nullptr;  // the widgets whose window drawing is watched
};

/*
 * Feeds a queue of scripted steps to a modal settings dialog and turns them into X input events.
 * WaitFor and Do only append to the queue; Run starts a timer, blocks in RunModal, and lets Tick
 * call Advance, which works through the queue. The steps share the dialog's current widgets, which
 * exist only while RunModal is running, so they look controls up by id when they execute. A
 * failure is kept as text, and the next tick then cancels the dialog.
 */
#include "tests/gtk/DialogDriver.h"

#include <gdk/gdkx.h>

#include <X11/extensions/XTest.h>

#include <cmath>

namespace {

void OnDrawn(GtkWidget*, cairo_t*, gpointer flag) { *static_cast<bool*>(flag) = true; }

}  // namespace

// A null display is kept until Run, which turns it into a failure text.
DialogDriver::DialogDriver(GtkSettingsDialog& dialog) : dialog_(dialog), display_(XOpenDisplay(nullptr)) {}

DialogDriver::~DialogDriver() {
    if (display_) XCloseDisplay(display_);
}

int32_t DialogDriver::Run(SettingsDialogEvents& events, std::chrono::seconds limit) {
    limit_ = limit;
    next_ = 0;
    failure_.clear();
    drawn_ = false;
    // Forgetting the old widgets makes Advance connect its draw handler again, even if the next
    // window reuses the same address.
    watched_ = nullptr;
    if (!display_) failure_ = "no X connection for XTest";
    stepStarted_ = std::chrono::steady_clock::now();
    // The timer must be in place before RunModal, which returns only once the dialog has ended.
    source_ = g_timeout_add(10, &DialogDriver::Tick, this);
    const int32_t result = dialog_.RunModal(events);
    // Still set when the dialog ended by itself; removing the timer stops later ticks from using
    // this driver. Tick zeroes it when it removes its own source, so nothing is removed twice.
    if (source_) g_source_remove(source_);
    source_ = 0;
    if (failure_.empty() && next_ < steps_.size()) failure_ = "the dialog ended before: " + steps_[next_].what;
    steps_.clear();
    return result;
}

gboolean DialogDriver::Tick(gpointer self) {
    auto* driver = static_cast<DialogDriver*>(self);
    // Until the dialog has built its widgets there is nothing to drive, so the tick passes without
    // checking the limit.
    if (!driver->dialog_.Widgets()) return G_SOURCE_CONTINUE;
    if (!driver->Advance()) {
        driver->dialog_.EndDialog(IDCANCEL);
        driver->source_ = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

bool DialogDriver::Advance() {
    if (!failure_.empty()) return false;
    if (watched_ != dialog_.Widgets()) {
        watched_ = dialog_.Widgets();
        g_signal_connect_after(watched_->window, "draw", G_CALLBACK(OnDrawn), &drawn_);
        // It may have been drawn already, unseen.
        gtk_widget_queue_draw(watched_->window);
    }
    // Runs all steps that are ready in one tick and stops at the first unmet wait. Input sent by a
    // step reaches GTK only after the tick returns to the main loop, so a wait must follow
    // wherever the next step depends on it.
    while (next_ < steps_.size()) {
        if (!steps_[next_].done()) break;
        ++next_;
        stepStarted_ = std::chrono::steady_clock::now();
    }
    // The limit counts from the last finished step, not from the start: with 20 seconds, a step
    // done at second 15 gives the next one until second 35. After the last step the same clock
    // times the closing of the dialog.
    if (std::chrono::steady_clock::now() - stepStarted_ <= limit_) return true;
    failure_ = next_ < steps_.size() ? "not done in time: " + steps_[next_].what : "the dialog did not end";
    return false;
}

void DialogDriver::WaitFor(const std::string& what, std::function<bool()> condition) {
    steps_.push_back({what, std::move(condition)});
}

void DialogDriver::Do(const std::string& what, std::function<void()> action) {
    // Reporting done straight away makes the action run once, where a condition is polled on each
    // tick.
    steps_.push_back({what, [action = std::move(action)] {
                          action();
                          return true;
                      }});
}

void DialogDriver::WaitUntilShown() {
    WaitFor("the window is mapped and drawn", [this] { return gtk_widget_get_mapped(Widgets().window) && drawn_; });
    // XTest keys go to whichever window has the focus. X rejects focusing a window that is not
    // viewable, hence the wait before this step. The window id belongs to the server, so it is
    // valid on this second connection too.
    Do("give the window the keyboard focus", [this] {
        XSetInputFocus(display_, gdk_x11_window_get_xid(gtk_widget_get_window(Widgets().window)), RevertToParent,
                       CurrentTime);
        XFlush(display_);
    });
    WaitFor("the window has the focus", [this] { return gtk_window_is_active(GTK_WINDOW(Widgets().window)); });
}

void DialogDriver::MovePointerTo(GtkWidget* widget, int x, int y) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int topX = 0, topY = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, top, x, y, &topX, &topY);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    // Adds the window's origin on the screen to the position inside it: 440 for an origin of 300
    // and a topX of 140. Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, originX + topX, originY + topY, CurrentTime);
    XFlush(display_);
}

void DialogDriver::Click(int32_t id) {
    const std::string name = "control " + std::to_string(id);
    Do("move the pointer over " + name, [this, id] {
        GtkWidget* control = Control(id);
        MovePointerTo(control, gtk_widget_get_allocated_width(control) / 2,
                      gtk_widget_get_allocated_height(control) / 2);
    });
    // GTK sets the prelight state when it handles the pointer's arrival, so the button press
    // cannot get ahead of the motion.
    WaitFor("the pointer is seen over " + name,
            [this, id] { return (gtk_widget_get_state_flags(Control(id)) & GTK_STATE_FLAG_PRELIGHT) != 0; });
    Do("click " + name, [this] {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    });
}

// Drag uses the knob's range as x and the trough only for y and the target, which fits horizontal
// sliders.
void DialogDriver::SliderGeometry(int32_t id, int& knobStart, int& knobEnd, GdkRectangle& trough) const {
    GtkRange* range = GTK_RANGE(Control(id));
    gtk_range_get_slider_range(range, &knobStart, &knobEnd);
    gtk_range_get_range_rect(range, &trough);
}

void DialogDriver::Drag(int32_t id, double fraction) {
    const std::string name = "slider " + std::to_string(id);
    Do("move the pointer over the knob of " + name, [this, id] {
        int start = 0, end = 0;
        GdkRectangle trough{};
        SliderGeometry(id, start, end, trough);
        MovePointerTo(Control(id), (start + end) / 2, trough.y + trough.height / 2);
    });
    WaitFor("the pointer is seen over " + name,
            [this, id] { return (gtk_widget_get_state_flags(Control(id)) & GTK_STATE_FLAG_PRELIGHT) != 0; });
    Do("drag " + name, [this, id, fraction] {
        int start = 0, end = 0;
        GdkRectangle trough{};
        SliderGeometry(id, start, end, trough);
        const int y = trough.y + trough.height / 2;
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XFlush(display_);
        // Half way first, as a hand moves, then to the target.
        const int from = (start + end) / 2;
        // For a trough at 10 that is 200 wide, 1.3 gives 10 + 260 = 270, which is 60 past its
        // right end at 210.
        const int to = trough.x + static_cast<int>(std::lround(fraction * trough.width));
        MovePointerTo(Control(id), (from + to) / 2, y);
        MovePointerTo(Control(id), to, y);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    });
}

void DialogDriver::PressKey(unsigned long keysym, unsigned long modifier) {
    // Failure texts show the keysym in decimal: Escape appears as 65307, Tab as 65289.
    Do("press key " + std::to_string(keysym), [this, keysym, modifier] {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        const KeyCode held = modifier ? XKeysymToKeycode(display_, modifier) : 0;
        // The modifier goes down before the key and up after it, so that GTK sees them combined
        // and later keys are unaffected.
        if (held) XTestFakeKeyEvent(display_, held, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (held) XTestFakeKeyEvent(display_, held, False, CurrentTime);
        XFlush(display_);
    });
}

void DialogDriver::RequestClose() {
    Do("ask the window to close", [this] {
        const Window window = gdk_x11_window_get_xid(gtk_widget_get_window(Widgets().window));
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the message to the client that created the
        // window, which is GTK's connection. The server itself closes nothing; the dialog decides
        // what to do.
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    });
}

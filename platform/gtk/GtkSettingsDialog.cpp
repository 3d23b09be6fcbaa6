#include "platform/gtk/GtkSettingsDialog.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <algorithm>
#include <cmath>

#include "platform/gtk/GtkDialogWidgets.h"
#include "platform/gtk/SettingsDialogTemplate.h"

// The state of one modal run, reached by the signal handlers.
struct GtkDialogRun {
    SettingsDialogEvents* events = nullptr;
    GMainLoop* loop = nullptr;
    int32_t result = IDCANCEL;
    bool ended = false;
    bool updating = false;  // the view itself is switching radio buttons
    guint cancelSource = 0; // the watch of the request to end, while it is attached
};

namespace {

constexpr const char* kTextDomain = "lumo-brivane";
constexpr const char* kControlIdKey = "lumo-control-id";

const char* Translate(const char* english) {
    // The empty key would fetch the catalogue's header.
    return *english ? dgettext(kTextDomain, english) : english;
}

// Pixels per dialog unit, from the dialog font as the template's units are defined: a
// quarter of the average width of the Latin letters across, an eighth of the line
// height down. Larger fonts give a larger dialog, so texts keep their room. The
// defaults (a 9-point font at 96 dots per inch) serve when the font cannot be measured.
struct DialogScale {
    double x = 1.75;
    double y = 1.875;
    int X(int32_t units) const { return static_cast<int>(std::lround(units * x)); }
    int Y(int32_t units) const { return static_cast<int>(std::lround(units * y)); }
};

DialogScale MeasureDialogUnits(GtkWidget* window) {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    DialogScale scale;
    const int average = (width / 26 + 1) / 2;
    if (average > 0 && height > 0) {
        scale.x = average / 4.0;
        scale.y = height / 8.0;
    }
    return scale;
}

int32_t ControlId(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlIdKey));
}

void Place(GtkWidget* fixed, GtkWidget* widget, const DialogRect& rect, const DialogScale& scale) {
    // A widget whose content needs more room than the template gives still gets it.
    gtk_widget_set_size_request(widget, scale.X(rect.width), scale.Y(rect.height));
    gtk_fixed_put(GTK_FIXED(fixed), widget, scale.X(rect.x), scale.Y(rect.y));
}

GtkWidget* MakeText(const char* text, bool centred) {
    GtkWidget* label = gtk_label_new(text);
    GtkLabel* l = GTK_LABEL(label);
    gtk_label_set_line_wrap(l, TRUE);
    gtk_label_set_line_wrap_mode(l, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_justify(l, centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    gtk_label_set_xalign(l, centred ? 0.5f : 0.0f);
    gtk_label_set_yalign(l, 0.0f);
    return label;
}

GtkWidget* MakeSlider() {
    GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 63, 1, 8, 0);
    GtkWidget* slider = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, adjustment);
    GtkScale* scale = GTK_SCALE(slider);
    gtk_scale_set_draw_value(scale, FALSE);
    gtk_scale_set_digits(scale, 0);
    gtk_scale_set_has_origin(scale, FALSE);
    // Hiding the value also stops GTK rounding it; whole steps are wanted.
    gtk_range_set_round_digits(GTK_RANGE(slider), 0);
    return slider;
}

void LoadIcon(GtkWindow* window, const std::string& path) {
    if (path.empty()) return;
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (!icon) {
        g_clear_error(&error);
        return;
    }
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
}

const GtkDialogRadioGroup* GroupOf(const GtkDialogWidgets& widgets, int32_t id) {
    for (const GtkDialogRadioGroup& group : widgets.radioGroups)
        if (id >= group.first && id <= group.last) return &group;
    return nullptr;
}

// Tab and Shift+Tab go through the controls in the template's order; arrows keep GTK's
// own moves.
gboolean OnFocus(GtkWidget* fixed, GtkDirectionType direction, gpointer data) {
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    const auto& order = static_cast<const GtkDialogWidgets*>(data)->tabOrder;
    const int count = static_cast<int>(order.size());
    const int step = direction == GTK_DIR_TAB_FORWARD ? 1 : -1;
    GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(fixed));
    int index = step > 0 ? -1 : count;
    if (current) {
        if (gtk_widget_child_focus(current, direction)) return TRUE;
        const auto found = std::find(order.begin(), order.end(), current);
        if (found != order.end()) index = static_cast<int>(found - order.begin());
    }
    for (index += step; index >= 0 && index < count; index += step)
        if (gtk_widget_child_focus(order[index], direction)) return TRUE;
    // Past the last control: the window wraps around; GTK's own order must not run.
    g_signal_stop_emission_by_name(fixed, "focus");
    return FALSE;
}

void OnRadioClicked(GtkButton* button, gpointer data) {
    auto* run = static_cast<GtkDialogRun*>(data);
    // The button being left hears "clicked" too; only the one now active was clicked.
    // Clicking the active button again toggles nothing and still counts.
    if (run->updating || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
    run->events->OnRadioClicked(ControlId(button));
}

gboolean OnSliderChangeValue(GtkRange* range, GtkScrollType, gdouble value, gpointer data) {
    auto* run = static_cast<GtkDialogRun*>(data);
    // The value asked for is neither rounded nor clamped; GTK then shows it rounded to a
    // whole step and clamped to the range, which is what the logic hears.
    GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
    const double lower = gtk_adjustment_get_lower(adjustment);
    const double upper =
        std::max(lower, gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment));
    const double position = std::clamp(std::floor(value + 0.5), lower, upper);
    run->events->OnHScroll(ControlId(range), static_cast<int32_t>(position));
    return FALSE;
}

void OnOkClicked(GtkButton*, gpointer data) { static_cast<GtkDialogRun*>(data)->events->OnOK(); }

void OnCancelClicked(GtkButton*, gpointer data) { static_cast<GtkDialogRun*>(data)->events->OnCancel(); }

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkDialogRun*>(data)->events->OnCancel();
    return TRUE;  // the logic decides whether the dialog ends
}

gboolean OnEndRequest(gint, GIOCondition, gpointer data) {
    auto* run = static_cast<GtkDialogRun*>(data);
    run->cancelSource = 0;
    run->events->OnCancel();
    return G_SOURCE_REMOVE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<GtkDialogRun*>(data)->events->OnCancel();
    return TRUE;
}

}  // namespace

bool GtkSettingsDialog::Initialize(std::string* error) {
    if (gtk_init_check(nullptr, nullptr)) return true;
    if (error) {
        const char* display = g_getenv("DISPLAY");
        *error = display && *display ? "cannot open the display " + std::string(display)
                                     : std::string("no display to show the settings on ($DISPLAY is not set)");
    }
    return false;
}

GtkSettingsDialog::GtkSettingsDialog(const std::string& localeDir, const std::string& iconPath)
    : iconPath_(iconPath) {
    if (!localeDir.empty()) bindtextdomain(kTextDomain, localeDir.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

GtkSettingsDialog::~GtkSettingsDialog() = default;

int32_t GtkSettingsDialog::RunModal(SettingsDialogEvents& events) {
    if (run_) return IDCANCEL;  // one run at a time
    run_ = std::make_unique<GtkDialogRun>();
    run_->events = &events;
    Build();
    GtkWindow* window = GTK_WINDOW(widgets_->window);

    // Handlers are connected only afterwards, so that setting the controls up is not
    // taken for the user's doing.
    const BOOL focusFirst = events.OnInitDialog();
    ConnectHandlers();
    if (cancelDescriptor_ >= 0)
        run_->cancelSource = g_unix_fd_add(cancelDescriptor_, G_IO_IN, OnEndRequest, run_.get());

    if (!run_->ended) {
        gtk_widget_show_all(widgets_->window);
        if (focusFirst) {
            for (GtkWidget* control : widgets_->tabOrder) {
                if (gtk_widget_get_can_focus(control) && gtk_widget_is_sensitive(control)) {
                    gtk_window_set_focus(window, control);
                    break;
                }
            }
        }
        gtk_window_present(window);
        run_->loop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(run_->loop);
        g_main_loop_unref(run_->loop);
        run_->loop = nullptr;
    }

    const int32_t result = run_->result;
    if (run_->cancelSource) g_source_remove(run_->cancelSource);
    g_signal_handlers_disconnect_by_data(widgets_->window, run_.get());
    for (const auto& [id, control] : widgets_->controls) g_signal_handlers_disconnect_by_data(control, run_.get());
    gtk_widget_destroy(widgets_->window);
    widgets_.reset();
    run_.reset();
    gdk_display_flush(gdk_display_get_default());
    return result;
}

void GtkSettingsDialog::Build() {
    const DialogTemplate& t = SettingsDialogTemplate();
    auto w = std::make_unique<GtkDialogWidgets>();

    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(w->window);
    gtk_window_set_title(window, Translate(t.caption));
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    LoadIcon(window, iconPath_);

    const DialogScale scale = MeasureDialogUnits(w->window);
    w->fixed = gtk_fixed_new();
    gtk_widget_set_size_request(w->fixed, scale.X(t.width), scale.Y(t.height));
    gtk_container_add(GTK_CONTAINER(window), w->fixed);

    // Static items first, so that the controls lie above them.
    for (const DialogItem& item : t.statics) {
        DialogRect rect = item.rect;
        bool centred = item.centred;
        if (item.placementKey) ParsePlacement(Translate(item.placementKey), rect, centred);
        GtkWidget* widget = item.kind == DialogItemKind::GroupBox ? gtk_frame_new(Translate(item.text))
                                                                  : MakeText(Translate(item.text), centred);
        Place(w->fixed, widget, rect, scale);
        w->statics.push_back(widget);
    }

    for (const DialogRadioGroup& group : t.radioGroups) {
        GtkWidget* hidden = gtk_radio_button_new(nullptr);  // the first member starts active
        gtk_widget_set_no_show_all(hidden, TRUE);
        gtk_fixed_put(GTK_FIXED(w->fixed), hidden, 0, 0);
        w->radioGroups.push_back({group.first, group.last, hidden});
    }

    for (const DialogItem& item : t.controls) {
        GtkWidget* widget = nullptr;
        switch (item.kind) {
        case DialogItemKind::DefaultButton:
        case DialogItemKind::Button:
            widget = gtk_button_new_with_label(Translate(item.text));
            break;
        case DialogItemKind::RadioButton: {
            const GtkDialogRadioGroup* group = GroupOf(*w, item.id);
            widget = gtk_radio_button_new_with_label_from_widget(group ? GTK_RADIO_BUTTON(group->hidden) : nullptr,
                                                                 Translate(item.text));
            // Enter on a radio button means the default button, as on any other control.
            gtk_widget_set_receives_default(widget, FALSE);
            break;
        }
        case DialogItemKind::Slider:
            widget = MakeSlider();
            break;
        case DialogItemKind::Text:
        case DialogItemKind::GroupBox:
            continue;
        }
        g_object_set_data(G_OBJECT(widget), kControlIdKey, GINT_TO_POINTER(item.id));
        DialogRect rect = item.rect;
        bool centred = item.centred;
        if (item.placementKey) ParsePlacement(Translate(item.placementKey), rect, centred);
        Place(w->fixed, widget, rect, scale);
        w->controls[item.id] = widget;
        w->tabOrder.push_back(widget);
        if (item.kind == DialogItemKind::DefaultButton) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(window, widget);
        }
    }

    widgets_ = std::move(w);
    g_signal_connect(widgets_->fixed, "focus", G_CALLBACK(OnFocus), widgets_.get());
}

void GtkSettingsDialog::ConnectHandlers() {
    GtkDialogRun* run = run_.get();
    g_signal_connect(widgets_->window, "delete-event", G_CALLBACK(OnDeleteEvent), run);
    g_signal_connect(widgets_->window, "key-press-event", G_CALLBACK(OnKeyPress), run);
    for (const auto& [id, control] : widgets_->controls) {
        if (id == IDOK) g_signal_connect(control, "clicked", G_CALLBACK(OnOkClicked), run);
        else if (id == IDCANCEL) g_signal_connect(control, "clicked", G_CALLBACK(OnCancelClicked), run);
        else if (GTK_IS_RADIO_BUTTON(control)) g_signal_connect(control, "clicked", G_CALLBACK(OnRadioClicked), run);
        else if (GTK_IS_RANGE(control)) g_signal_connect(control, "change-value", G_CALLBACK(OnSliderChangeValue), run);
    }
}

void GtkSettingsDialog::CheckRadioButton(int32_t first, int32_t last, int32_t id) {
    if (!widgets_) return;
    const bool wasUpdating = run_->updating;
    run_->updating = true;
    for (const GtkDialogRadioGroup& group : widgets_->radioGroups) {
        if (group.last < first || group.first > last) continue;
        // An id outside the group's shown buttons leaves none of them selected.
        GtkWidget* target = group.hidden;
        if (id >= group.first && id <= group.last) target = widgets_->controls.at(id);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(target), TRUE);
    }
    run_->updating = wasUpdating;
}

void GtkSettingsDialog::SetSliderRange(int32_t id, int32_t minimum, int32_t maximum) {
    if (!widgets_) return;
    const auto found = widgets_->controls.find(id);
    // GTK needs a range of some width; an empty or reversed one is not applied.
    if (found == widgets_->controls.end() || !GTK_IS_RANGE(found->second) || maximum <= minimum) return;
    gtk_range_set_range(GTK_RANGE(found->second), minimum, maximum);
}

void GtkSettingsDialog::SetSliderPos(int32_t id, int32_t position) {
    if (!widgets_) return;
    const auto found = widgets_->controls.find(id);
    if (found == widgets_->controls.end() || !GTK_IS_RANGE(found->second)) return;
    gtk_range_set_value(GTK_RANGE(found->second), position);  // the adjustment clamps
}

void GtkSettingsDialog::EndDialog(int32_t result) {
    if (!run_) return;
    run_->result = result;
    run_->ended = true;
    if (run_->loop) g_main_loop_quit(run_->loop);
}

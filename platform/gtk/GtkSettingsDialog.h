// The settings dialog's window on GTK 3: the template's controls at their places (dialog
// units scaled by the dialog font), texts from the translation catalogue "lumo-brivane"
// in the language of the user's locale, the product's icon, and a modal run that lasts
// until the logic calls EndDialog.
//
// The settings-dialog module's window (SettingsDialogEntryPoint.cpp makes it); tests use
// it directly.
//
// Threads: main thread only, after Initialize.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SettingsDialogWindow.h"

struct GtkDialogRun;
struct GtkDialogWidgets;

class GtkSettingsDialog final : public SettingsDialogWindow {
public:
    // Starts GTK on the display of $DISPLAY (and sets the C library's locale from the
    // environment). False, with a one-line reason in `error` (may be null), when there
    // is no display. Call once, before any dialog is made.
    static bool Initialize(std::string* error);

    // `localeDir`: the folder holding <language>/LC_MESSAGES/lumo-brivane.mo (the build's
    // "locale" folder or the installed share/locale). `iconPath`: a PNG for the window's
    // icon; when it is missing or unreadable the window has none.
    GtkSettingsDialog(const std::string& localeDir, const std::string& iconPath);
    ~GtkSettingsDialog() override;
    GtkSettingsDialog(const GtkSettingsDialog&) = delete;
    GtkSettingsDialog& operator=(const GtkSettingsDialog&) = delete;

    // Builds the window (no parent, shown in the task bar), calls events.OnInitDialog()
    // once its controls exist and before any handler is connected, shows it and runs
    // until EndDialog; returns that result (IDOK or IDCANCEL). The user's actions reach
    // `events` on this thread: slider moves, radio clicks (the active button clicked
    // again included), OK or Enter, and Cancel, Escape or the close box. The window is
    // gone when it returns.
    int32_t RunModal(SettingsDialogEvents& events) override;
    // While RunModal runs, `descriptor` becoming readable (a request to end the program)
    // counts as Cancel. -1: nothing is watched. The descriptor stays the caller's.
    void CancelWhenReadable(int descriptor) override { cancelDescriptor_ = descriptor; }

    void CheckRadioButton(int32_t first, int32_t last, int32_t id) override;
    void SetSliderRange(int32_t id, int32_t minimum, int32_t maximum) override;
    void SetSliderPos(int32_t id, int32_t position) override;
    void EndDialog(int32_t result) override;

    // The widgets while RunModal runs, null otherwise; owned by this object.
    const GtkDialogWidgets* Widgets() const { return widgets_.get(); }

private:
    void Build();
    void ConnectHandlers();

    std::string iconPath_;
    int cancelDescriptor_ = -1;
    std::unique_ptr<GtkDialogWidgets> widgets_;
    std::unique_ptr<GtkDialogRun> run_;  // while RunModal runs
};

// The settings dialog's window with its modal run, as settings mode uses it. The toolkit
// that draws it lives in a module of its own (a shared object), which the executable
// loads only when the dialog is shown: saver mode never loads the toolkit.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/SettingsDialogView.h"

class SettingsDialogWindow : public SettingsDialogView {
public:
    // Builds the window (no parent, shown in the task bar), calls events.OnInitDialog()
    // once its controls exist, shows it and runs until EndDialog; returns that result
    // (IDOK or IDCANCEL). The user's actions reach `events` on this thread. The window is
    // gone when it returns.
    virtual int32_t RunModal(SettingsDialogEvents& events) = 0;
    // While RunModal runs, `descriptor` becoming readable (a request to end the program)
    // counts as Cancel. -1: nothing is watched. The descriptor stays the caller's.
    virtual void CancelWhenReadable(int descriptor) = 0;
};

// The module that makes the window.
namespace SettingsDialogModule {
// Its file name: installed in <libdir>/lumo-brivane, in a build beside the executable.
inline constexpr const char* kFileName = "lumo-brivane-settings-dialog.so";
// The name of its one exported function, lumo_brivane_create_settings_dialog.
inline constexpr const char* kEntryPoint = "lumo_brivane_create_settings_dialog";
// The version of this interface; a module made for another one refuses to make a window.
inline constexpr uint32_t kInterfaceVersion = 1;
}  // namespace SettingsDialogModule

// The module's entry point. Starts the toolkit on the display of $DISPLAY (and sets the
// C library's locale from the environment), then makes the window. `interfaceVersion`:
// the caller's SettingsDialogModule::kInterfaceVersion. `localeDir`: the folder holding
// <language>/LC_MESSAGES/lumo-brivane.mo; `iconPath`: a PNG for the window's icon (none
// when it cannot be read); both NUL-terminated UTF-8, copied.
// Returns a new window, owned by the caller (delete it; the module stays loaded for the
// rest of the process), or null with a one-line reason in `error` (NUL-terminated, cut
// to `errorSize` bytes; `error` may be null): another interface version, no display.
// Call at most once per process, on the main thread.
extern "C" SettingsDialogWindow* lumo_brivane_create_settings_dialog(uint32_t interfaceVersion, const char* localeDir,
                                                                      const char* iconPath, char* error,
                                                                      size_t errorSize);

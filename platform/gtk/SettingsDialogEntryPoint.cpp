// The settings-dialog module's one exported function: the GTK window behind the
// interface of platform/SettingsDialogWindow.h. Everything else in the module is hidden.
#include <cstdio>
#include <new>
#include <string>

#include "platform/SettingsDialogWindow.h"
#include "platform/gtk/GtkSettingsDialog.h"

namespace {

// Allocates nothing: it also serves when memory ran out.
void Tell(char* error, size_t errorSize, const char* reason) {
    if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", reason);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) SettingsDialogWindow* lumo_brivane_create_settings_dialog(
    uint32_t interfaceVersion, const char* localeDir, const char* iconPath, char* error, size_t errorSize) {
    if (interfaceVersion != SettingsDialogModule::kInterfaceVersion) {
        char reason[128];
        std::snprintf(reason, sizeof reason,
                      "the settings dialog module is of interface version %u, the program of version %u",
                      static_cast<unsigned>(SettingsDialogModule::kInterfaceVersion),
                      static_cast<unsigned>(interfaceVersion));
        Tell(error, errorSize, reason);
        return nullptr;
    }
    // No exception may leave a C function.
    try {
        std::string reason;
        if (!GtkSettingsDialog::Initialize(&reason)) {
            Tell(error, errorSize, reason.c_str());
            return nullptr;
        }
        return new GtkSettingsDialog(localeDir ? localeDir : "", iconPath ? iconPath : "");
    } catch (const std::bad_alloc&) {
        Tell(error, errorSize, "out of memory");
    } catch (...) {
        Tell(error, errorSize, "the settings dialog could not be made");
    }
    return nullptr;
}

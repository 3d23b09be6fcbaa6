/*
 * Works out where the settings dialog's module lies, then makes the window through the single
 * entry point looked up in it. An unknown program gives an empty path, which the second step
 * accepts and turns into a reason, so a caller can chain the two unchecked.
 */
#include "app/main/SettingsDialogLoader.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/ModuleLoader.h"

std::string SettingsDialogLoader::ModulePath(const std::string& executable, const std::string& buildDir,
                                             const std::string& moduleDir) {
    if (executable.empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    std::error_code ec;
    // Compares the folders on disk, not their spelling. Because of the error code, a build folder
    // that is gone gives false instead of an exception, and the installed place is used.
    if (!buildDir.empty() && std::filesystem::equivalent(folder, buildDir, ec))
        return (folder / SettingsDialogModule::kFileName).string();
    // Works on the text alone: /usr/bin with ../lib/x becomes /usr/lib/x.
    return (folder / moduleDir / SettingsDialogModule::kFileName).lexically_normal().string();
}

std::unique_ptr<SettingsDialogWindow> SettingsDialogLoader::CreateWindow(const std::string& modulePath,
                                                                         const std::string& localeDir,
                                                                         const std::string& iconPath,
                                                                         std::string* error) {
    if (modulePath.empty()) {
        if (error) *error = "the program's own place is unknown, so is its settings dialog module";
        return nullptr;
    }
    void* entry = ModuleLoader::EntryPoint(modulePath, SettingsDialogModule::kEntryPoint, error);
    if (!entry) return nullptr;
    const auto create = reinterpret_cast<decltype(&lumo_brivane_create_settings_dialog)>(entry);
    // Starts empty, so a module that fails without writing a reason gets the general text below.
    char reason[512] = "";
    std::unique_ptr<SettingsDialogWindow> window(create(SettingsDialogModule::kInterfaceVersion, localeDir.c_str(),
                                                        iconPath.c_str(), reason, sizeof reason));
    if (!window && error) *error = *reason ? reason : "the settings dialog module made no window";
    return window;
}

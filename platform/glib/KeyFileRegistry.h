// The per-user settings store on a GLib key file. The product's one key,
// kSubKey under RegistryRoot::CurrentUser, is the file <configHome>/lumo-brivane/settings.ini
// (folder mode 0700, file mode 0600); its values are the keys of the group [settings].
// Any other key does not exist (ERROR_FILE_NOT_FOUND). Nothing is cached: every key
// opened, and every read, sees the file as it is now.
#pragma once

#include <memory>
#include <string>

#include "platform/Registry.h"

class KeyFileRegistry final : public Registry {
public:
    // The one key this store holds (compared ignoring ASCII case).
    static constexpr const char* kSubKey = "Software\\Ostrel Corporation\\LUMO Brivane Screen Saver";

    // `configHome`: the user's configuration folder (DefaultConfigHome(), or a test's
    // temporary folder); the settings folder is made in it when a key is opened.
    explicit KeyFileRegistry(std::string configHome);

    // $XDG_CONFIG_HOME, else ~/.config, as GLib finds it.
    static std::string DefaultConfigHome();

    // Makes the settings folder as needed (0700, parents too). ERROR_SUCCESS with a
    // KeyFileRegistryKey; ERROR_FILE_NOT_FOUND for another key; ERROR_ACCESS_DENIED, and
    // `*key` empty, when the folder cannot be made or written, or the settings file is
    // there but cannot be read and written. A settings file that does not parse (or is
    // not UTF-8, or larger than 1 MiB) is renamed aside (settings.ini.unreadable-<time>)
    // under the folder's lock, so its values read as missing. The settings file itself
    // is made by the first write.
    LSTATUS CreateKey(RegistryRoot root, const std::string& subKey, std::unique_ptr<RegistryHandle>* key) override;

    // <configHome>/lumo-brivane
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

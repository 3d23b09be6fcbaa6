#include "platform/glib/KeyFileRegistry.h"

#include <cerrno>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/glib/KeyFileRegistryKey.h"
#include "platform/glib/SettingsFile.h"
#include "platform/glib/SettingsFileLock.h"

namespace {

// Whether the folder exists and new files can be made in it.
bool IsWritableFolder(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Whether the settings file is absent, or a regular file this process can read and write.
bool IsUsableFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0;
}

// Loads the file and, when it does not parse, keeps it aside under the lock (after
// looking again: another process may have dealt with it meanwhile). False when the file
// cannot be read or kept aside.
bool SetAsideWhenUnparseable(const SettingsFile& file) {
    GKeyFile* keyFile = g_key_file_new();
    SettingsFile::Contents contents = file.Load(keyFile);
    if (contents == SettingsFile::Contents::Unparseable) {
        SettingsFileLock lock(file.LockPath());
        contents = lock.Held() ? file.Load(keyFile) : SettingsFile::Contents::Unreadable;
        if (contents == SettingsFile::Contents::Unparseable && file.SetAside()) contents = SettingsFile::Contents::Absent;
    }
    g_key_file_free(keyFile);
    return contents == SettingsFile::Contents::Absent || contents == SettingsFile::Contents::Loaded;
}

}  // namespace

KeyFileRegistry::KeyFileRegistry(std::string configHome)
    : folder_(configHome.empty() ? std::string() : configHome + "/lumo-brivane") {}

std::string KeyFileRegistry::DefaultConfigHome() { return g_get_user_config_dir(); }

LSTATUS KeyFileRegistry::CreateKey(RegistryRoot root, const std::string& subKey, std::unique_ptr<RegistryHandle>* key) {
    if (!key) return ERROR_INVALID_HANDLE;
    key->reset();
    if (root != RegistryRoot::CurrentUser || g_ascii_strcasecmp(subKey.c_str(), kSubKey) != 0) return ERROR_FILE_NOT_FOUND;
    if (folder_.empty() || g_mkdir_with_parents(folder_.c_str(), 0700) != 0 || !IsWritableFolder(folder_))
        return ERROR_ACCESS_DENIED;
    const SettingsFile file(folder_);
    if (!IsUsableFile(file.Path()) || !SetAsideWhenUnparseable(file)) return ERROR_ACCESS_DENIED;
    *key = std::make_unique<KeyFileRegistryKey>(folder_);
    return ERROR_SUCCESS;
}

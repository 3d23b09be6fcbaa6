#include "platform/glib/KeyFileRegistryKey.h"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <memory>

#include "platform/glib/SettingsFileLock.h"

namespace {

struct KeyFileFree {
    void operator()(GKeyFile* keyFile) const { g_key_file_free(keyFile); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using GStringPtr = std::unique_ptr<gchar, GFree>;

// Whether `name` can be a key of the file and read back as itself. Stricter than GKeyFile
// (which would write a leading '#' or a line break and read something else back).
bool IsStorableName(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '#') return false;
    if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '=' || c == '[' || c == ']') return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` as exactly one unsigned 32-bit decimal number, blanks around it allowed.
bool ParseNumber(const char* text, uint32_t* value) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    if (!g_ascii_isdigit(*p)) return false;
    uint64_t number = 0;
    for (; g_ascii_isdigit(*p); ++p) {
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        if (number > UINT32_MAX) return false;
    }
    while (IsBlank(*p)) ++p;
    if (*p != '\0') return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

bool IsAccessError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The key under which `name` stands in the group: the exact name when it is there, else
// the first key in the file that equals it without regard to letter case; empty when
// there is none.
std::string StoredName(GKeyFile* keyFile, const std::string& name) {
    if (g_key_file_has_key(keyFile, KeyFileRegistryKey::kGroup, name.c_str(), nullptr)) return name;
    gchar** keys = g_key_file_get_keys(keyFile, KeyFileRegistryKey::kGroup, nullptr, nullptr);
    if (!keys) return {};
    GStringPtr folded(g_utf8_casefold(name.c_str(), -1));
    std::string found;
    for (gchar** key = keys; *key && found.empty(); ++key) {
        GStringPtr candidate(g_utf8_casefold(*key, -1));
        if (std::strcmp(candidate.get(), folded.get()) == 0) found = *key;
    }
    g_strfreev(keys);
    return found;
}

}  // namespace

KeyFileRegistryKey::KeyFileRegistryKey(std::string folder) : file_(std::move(folder)) {}

LSTATUS KeyFileRegistryKey::QueryValue(const std::string& name, uint32_t* value) {
    if (!value) return ERROR_INVALID_DATA;
    if (!IsStorableName(name)) return ERROR_FILE_NOT_FOUND;
    KeyFilePtr keyFile(g_key_file_new());
    switch (file_.Load(keyFile.get())) {
        case SettingsFile::Contents::Loaded: break;
        case SettingsFile::Contents::Absent:
        case SettingsFile::Contents::Unparseable: return ERROR_FILE_NOT_FOUND;
        case SettingsFile::Contents::Unreadable: return ERROR_ACCESS_DENIED;
    }
    const std::string stored = StoredName(keyFile.get(), name);
    if (stored.empty()) return ERROR_FILE_NOT_FOUND;
    GError* error = nullptr;
    GStringPtr text(g_key_file_get_string(keyFile.get(), kGroup, stored.c_str(), &error));
    // A value GKeyFile cannot unescape comes with an error and a text both.
    if (error) {
        const bool missing = g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND) ||
                             g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND);
        g_clear_error(&error);
        return missing ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA;
    }
    return text && ParseNumber(text.get(), value) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LSTATUS KeyFileRegistryKey::SetValue(const std::string& name, uint32_t value) {
    if (!IsStorableName(name)) return ERROR_WRITE_FAULT;
    SettingsFileLock lock(file_.LockPath());
    if (!lock.Held()) return IsAccessError(lock.Error()) ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
    KeyFilePtr keyFile(g_key_file_new());
    switch (file_.Load(keyFile.get())) {
        case SettingsFile::Contents::Absent:
        case SettingsFile::Contents::Loaded: break;
        case SettingsFile::Contents::Unparseable:
            // Kept aside, never lost; the value goes into a new file.
            if (!file_.SetAside()) return ERROR_WRITE_FAULT;
            keyFile.reset(g_key_file_new());
            break;
        case SettingsFile::Contents::Unreadable: return ERROR_ACCESS_DENIED;
    }
    // A key spelt with other letter cases is the same value: it is changed in place.
    const std::string stored = StoredName(keyFile.get(), name);
    g_key_file_set_value(keyFile.get(), kGroup, stored.empty() ? name.c_str() : stored.c_str(),
                         std::to_string(value).c_str());
    gsize length = 0;
    GStringPtr data(g_key_file_to_data(keyFile.get(), &length, nullptr));
    // A file the next reader would refuse is not written.
    if (!data || length > SettingsFile::kMaxBytes) return ERROR_WRITE_FAULT;
    return file_.Replace({data.get(), length}) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The settings key opened by KeyFileRegistry: its values are the keys of the group
// [settings] in <folder>/settings.ini, written as decimal numbers. Every call reads the
// file afresh (another process may have changed it); a write takes the folder's lock,
// re-reads the file, changes one key and replaces the file whole, so comments, other
// groups and keys this program does not know stay as they are. Names are matched without
// regard to letter case: a read takes the exact name, else the first key of the group
// that matches it; a write changes that key under its own spelling, or adds the name as
// given when there is none.
#pragma once

#include <string>

#include "platform/Registry.h"
#include "platform/glib/SettingsFile.h"

class KeyFileRegistryKey final : public RegistryHandle {
public:
    // `folder`: the settings folder, which exists and can be written.
    explicit KeyFileRegistryKey(std::string folder);

    // ERROR_SUCCESS for a value that is one decimal number 0..4294967295 (digits only,
    // blanks around it allowed); ERROR_FILE_NOT_FOUND with no file, group or key (or a
    // file that does not parse: it reads as absent until a write keeps it aside);
    // ERROR_INVALID_DATA for anything else; ERROR_ACCESS_DENIED when the file is there
    // but cannot be read.
    LSTATUS QueryValue(const std::string& name, uint32_t* value) override;
    // ERROR_SUCCESS; ERROR_ACCESS_DENIED when the lock or the file cannot be opened for
    // lack of permission; ERROR_WRITE_FAULT for any other failure, and for a name a key
    // file cannot hold (empty, with '=', '[', ']' or a control character, starting with
    // '#', or with a blank at either end). The file is unchanged on failure.
    LSTATUS SetValue(const std::string& name, uint32_t value) override;

    static constexpr const char* kGroup = "settings";

private:
    SettingsFile file_;
};

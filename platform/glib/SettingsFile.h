// The settings file of one folder (<folder>/settings.ini) and its lock file: reading it
// whole, keeping an unreadable one aside, and replacing it atomically. Readers take no
// lock: the file is only ever replaced by rename, so a reader sees an old or a new file
// whole. Changes (replace, set aside) are made under SettingsFileLock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

typedef struct _GKeyFile GKeyFile;

class SettingsFile final {
public:
    // A larger file is not a settings file; it is kept aside like one that does not parse.
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

    enum class Contents {
        Absent,       // no file
        Loaded,       // parsed into the key file
        Unparseable,  // not a key file, not UTF-8, or larger than kMaxBytes
        Unreadable,   // there, but not a regular file or not readable by this process
    };

    // `folder`: the folder that holds settings.ini and settings.ini.lock.
    explicit SettingsFile(std::string folder);

    const std::string& Folder() const { return folder_; }
    const std::string& Path() const { return path_; }
    const std::string& LockPath() const { return lockPath_; }

    // Reads the file into `keyFile`, keeping comments and translations. The key file
    // holds something useful only when the result is Loaded.
    Contents Load(GKeyFile* keyFile) const;

    // Renames the file to settings.ini.unreadable-<YYYYmmdd-HHMMSS> (local time), adding
    // -2, -3 ... when that name is taken; never replaces nor deletes a file. True when
    // the file is no longer at its path. Call with the lock held.
    bool SetAside() const;

    // Replaces the file with `data`, mode 0600: a temporary file in the same folder,
    // fsync, rename. False, with the file unchanged, on failure. Call with the lock held.
    bool Replace(std::string_view data) const;

private:
    std::string folder_;
    std::string path_;
    std::string lockPath_;
};

// Maps the Windows path texts of scene scripts onto files of this host.
//
// Scripts name files as the show was authored: absolute "C:\..." paths under the fixed
// data directory, paths from the root of the current drive ("\Still_1.bmp"), and
// backslashes. The core keeps those texts exactly; Map turns one into a host path just
// before the file is opened.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "scene/FileIdentity.h"

class HostPath {
public:
    // The data directory as the scripts spell it.
    static constexpr std::string_view kDataDirectory = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\";

    // `hostDataDirectory`: the folder that stands in for the data directory.
    explicit HostPath(std::string hostDataDirectory);

    const std::string& HostDataDirectory() const { return hostDataDirectory_; }

    // The host path of `text`, or an empty string when the text names nothing on this
    // host (another drive, another "C:" folder, a network path, a relative path, a text
    // holding a NUL byte).
    // "." and ".." components are applied to the text first, as the Windows file system
    // would; a name that is not UTF-8 is read as CP932. When the exact host path does
    // not exist, each component is matched without regard to ASCII letter case.
    std::string Map(const std::string& text) const;

    // Opens `text` (mapped as above) for reading in binary mode. Null when it has no host
    // counterpart or is not a regular file (a folder, a device or a pipe never opens).
    std::FILE* OpenForReading(const std::string& text) const;

    // Opens a host path for reading; null unless it is a regular file. With `identity`,
    // the identity of the file opened.
    static std::FILE* OpenRegularFile(const std::string& hostPath, FileIdentity* identity = nullptr);

    // The identity of the regular file at a host path now; false when there is none.
    static bool IdentifyRegularFile(const std::string& hostPath, FileIdentity* identity);

    // The position of the last backslash of `text` that stands for itself, or npos. In
    // text that is not UTF-8 (read as CP932) the second byte of a two-byte character is
    // part of that character even when it is 0x5C (as in 表 or ソ).
    static size_t LastBackslash(const std::string& text);

    // `text` as UTF-8: unchanged when it already is valid UTF-8, else converted from
    // CP932 (bytes that do not convert are kept as they are).
    static std::string ToUtf8(const std::string& text);

private:
    std::string hostDataDirectory_;
};

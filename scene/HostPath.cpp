/*
 * Turns Windows path texts into host paths and opens or identifies the files behind them. Map
 * converts the text to UTF-8, resolves dots, checks that it lies under the data directory and then
 * builds the host path one component at a time, looking for other letter cases where needed. The
 * opening functions accept regular files only and can report which version of a file they met. An
 * empty host path means "no such place" throughout, and they answer it with failure.
 */
#include "scene/HostPath.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Folds only A to Z; bytes of multi-byte characters must be equal, so accented letters that differ
// in case do not match.
bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF. The bytes C0 80, for
        // example, decode to 0 in two bytes, which is below 0x80. Text that fails here is treated
        // as CP932 by the callers.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Splits at '\' and '/' (both separate components on Windows), dropping empty parts and
// applying "." and "..". ".." at the top stays at the top.
std::vector<std::string> SplitComponents(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes text.size() so that the part after a final separator is handled too; it
    // is empty and gets dropped. "a\b\..\c" gives a, then a b, then a again, and ends as a c.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Uses lstat, so a symbolic link counts as present even if its target is missing.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Appends `component` to the host folder `base`, matching its letter case against the
// folder's entries when the exact name is absent.
std::string JoinMatchingCase(const std::string& base, const std::string& component) {
    std::string exact = base;
    if (exact.empty() || exact.back() != '/') exact += '/';
    exact += component;
    // The exact spelling wins over a case variant. Without any match the exact path is returned as
    // well, and the caller finds out when opening it.
    if (Exists(exact)) return exact;
    DIR* dir = ::opendir(base.empty() ? "/" : base.c_str());
    if (!dir) return exact;
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (AsciiEqualNoCase(entry->d_name, component)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    if (found.empty()) return exact;
    std::string matched = base;
    if (matched.empty() || matched.back() != '/') matched += '/';
    return matched + found;
}

}  // namespace

HostPath::HostPath(std::string hostDataDirectory) : hostDataDirectory_(std::move(hostDataDirectory)) {
    while (hostDataDirectory_.size() > 1 && hostDataDirectory_.back() == '/') hostDataDirectory_.pop_back();
}

size_t HostPath::LastBackslash(const std::string& text) {
    if (IsValidUtf8(text)) return text.find_last_of('\\');
    size_t last = std::string::npos;
    // Steps over whole characters from the front, because a byte cannot be classed from the end.
    // For the bytes 61 5C 83 5C, the 5C at 1 is recorded, 83 takes the last 5C with it, and the
    // result is 1.
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') last = i;
        // A CP932 lead byte takes the next byte with it.
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        i += lead && i + 1 < text.size() ? 2 : 1;
    }
    return last;
}

std::string HostPath::ToUtf8(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    // A CP932 byte becomes at most three UTF-8 bytes, as half-width katakana do, so five input
    // bytes get room for 19.
    std::vector<char> buffer(text.size() * 3 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
        // Handles invalid as well as cut-off sequences. Consuming one byte here keeps the loop
        // moving; iconv would otherwise stop at the same place forever.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that is no CP932: keep it and go on after it.
            out.push_back(*in);
            ++in;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

std::string HostPath::Map(const std::string& rawText) const {
    // No Windows name holds a NUL byte, and the host would end the name there: "..\0"
    // would pass as a name yet open as "..", outside the data folder.
    if (rawText.find('\0') != std::string::npos) return {};
    // Conversion comes before any splitting: in CP932 the second byte of a character can be 0x5C
    // and would be taken for a separator.
    const std::string text = ToUtf8(rawText);
    std::vector<std::string> rest;
    const bool fromRoot = !text.empty() && (text[0] == '\\' || text[0] == '/');
    if (fromRoot) {
        // "\\server\share" is a network path: nothing here stands for it.
        if (text.size() > 1 && (text[1] == '\\' || text[1] == '/')) return {};
        rest = SplitComponents(text);
    } else if (text.size() >= 2 && text[1] == ':') {
        if (!AsciiEqualNoCase(text.substr(0, 1), "c")) return {};
        // "C:name" is relative to the drive's current folder, so a separator must follow the
        // colon.
        if (text.size() < 3 || (text[2] != '\\' && text[2] != '/')) return {};
        // Dots are resolved before the prefix is compared.
        // "C:\WINDOWS\SYSTEM32\LUMObrivanesrc\..\x.bmp" becomes WINDOWS, SYSTEM32, x.bmp and is
        // refused at the third part.
        std::vector<std::string> parts = SplitComponents(std::string_view(text).substr(2));
        static const char* const kPrefix[] = {"WINDOWS", "SYSTEM32", "LUMObrivanesrc"};
        if (parts.size() < 3) return {};
        for (size_t i = 0; i < 3; ++i)
            if (!AsciiEqualNoCase(parts[i], kPrefix[i])) return {};
        rest.assign(parts.begin() + 3, parts.end());
    } else {
        return {};
    }
    std::string path = hostDataDirectory_;
    // Components go in from the top down, since each lookup needs the real spelling of the folder
    // found before it.
    for (const std::string& component : rest) path = JoinMatchingCase(path, component);
    // A text that ends in a separator names a folder.
    if (!rest.empty() && (text.back() == '\\' || text.back() == '/')) path += '/';
    if (rest.empty()) path += '/';
    return path;
}

namespace {

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
    id.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    id.changedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    id.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return id;
}

}  // namespace

// Looks the file up by name and follows symbolic links. `identity` is left as it was when the
// result is false, and may be null if only the presence matters.
bool HostPath::IdentifyRegularFile(const std::string& hostPath, FileIdentity* identity) {
    struct stat st;
    if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (identity) *identity = IdentityOf(st);
    return true;
}

std::FILE* HostPath::OpenRegularFile(const std::string& hostPath, FileIdentity* identity) {
    if (hostPath.empty()) return nullptr;
    // Non-blocking so that a named pipe cannot stall the saver; only regular files pass.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Checks the open descriptor and not the name, so type and identity belong to the very file
    // that will be read, even if the name is given to another file meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (identity) *identity = IdentityOf(st);
    int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was needed for the open only; the stream gets an ordinary blocking
    // descriptor.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    // On success the stream owns the descriptor and the caller's fclose releases both; on failure
    // it still has to be closed here.
    if (!file) ::close(fd);
    return file;
}

std::FILE* HostPath::OpenForReading(const std::string& text) const {
    return OpenRegularFile(Map(text));
}

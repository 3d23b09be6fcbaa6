#include "platform/glib/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr GKeyFileFlags kLoadFlags = GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

// Renames `from` to `to` unless `to` exists; errno EEXIST when it does.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    // A file system without no-replace renames: the caller's lock keeps this program's
    // other processes out between the check and the rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) return -1;
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

SettingsFile::SettingsFile(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/settings.ini"), lockPath_(path_ + ".lock") {}

SettingsFile::Contents SettingsFile::Load(GKeyFile* keyFile) const {
    // O_NONBLOCK: a FIFO planted at the path must not hang the reader.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Contents::Absent : Contents::Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Contents::Unreadable;
    }
    if (st.st_size > static_cast<off_t>(kMaxBytes)) {
        ::close(fd);
        return Contents::Unparseable;
    }
    // One byte more than allowed tells a file that grew since fstat.
    std::vector<char> bytes(kMaxBytes + 1);
    std::size_t length = 0;
    while (length < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return Contents::Unreadable;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (length > kMaxBytes) return Contents::Unparseable;
    // With a length, g_utf8_validate also refuses NUL bytes.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(length), nullptr)) return Contents::Unparseable;
    GError* error = nullptr;
    const gboolean loaded = g_key_file_load_from_data(keyFile, bytes.data(), length, kLoadFlags, &error);
    g_clear_error(&error);
    return loaded ? Contents::Loaded : Contents::Unparseable;
}

bool SettingsFile::SetAside() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path_ + ".unreadable-" + stamp;
    for (int n = 1; n <= 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (RenameNoReplace(path_, target) == 0) return true;
        if (errno == EEXIST) continue;
        // Gone already: nothing is left to keep aside.
        return errno == ENOENT;
    }
    return false;
}

bool SettingsFile::Replace(std::string_view data) const {
    GError* error = nullptr;
    const gboolean written = g_file_set_contents_full(
        path_.c_str(), data.data(), static_cast<gssize>(data.size()),
        GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600, &error);
    g_clear_error(&error);
    return written;
}

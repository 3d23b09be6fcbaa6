/*
 * Picks one directory by trying sources in a fixed order and returning at the first that
 * qualifies. The two explicit settings return at once without a look at the disk; the other places
 * are first gathered into a list, which is then probed in order until one holds the script.
 * Nothing is cached, so each call reads its sources again.
 */
#include "app/DataDirectory.h"

#include <sys/stat.h>
#include <vector>

namespace {

// An empty dir is refused first, or the probe would look in the root directory. stat follows
// symbolic links, so a link to a regular file counts.
bool HoldsTopScript(const std::string& dir) {
    struct stat st;
    return !dir.empty() && ::stat((dir + "/scenescript.txt").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works on the text alone: "/usr/bin/app" gives "/usr/bin", and a second call gives "/usr", the
// installed prefix.
std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string FindDataDirectory(const DataDirectorySources& sources) {
    if (!sources.commandLine.empty()) return sources.commandLine;
    auto env = [&](const char* name) -> std::string {
        const char* value = sources.getenv ? sources.getenv(name) : nullptr;
        return value ? std::string(value) : std::string();
    };
    const std::string fromEnvironment = env("LUMO_BRIVANE_DATA");
    if (!fromEnvironment.empty()) return fromEnvironment;

    std::vector<std::string> candidates;
    std::string dataHome = env("XDG_DATA_HOME");
    if (dataHome.empty() && !env("HOME").empty()) dataHome = env("HOME") + "/.local/share";
    if (!dataHome.empty()) candidates.push_back(dataHome + "/lumo-brivane");
    std::string dataDirs = env("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // The last entry sets end to the size, so start becomes size + 1 and the loop ends. Empty
    // entries, as in "/a::/b", are skipped.
    while (start <= dataDirs.size()) {
        size_t end = dataDirs.find(':', start);
        if (end == std::string::npos) end = dataDirs.size();
        if (end > start) candidates.push_back(dataDirs.substr(start, end - start) + "/lumo-brivane");
        start = end + 1;
    }
    if (!sources.executablePath.empty())
        candidates.push_back(Parent(Parent(sources.executablePath)) + "/share/lumo-brivane");
    if (!sources.uninstalledDataDir.empty()) candidates.push_back(sources.uninstalledDataDir);
    for (const std::string& dir : candidates)
        if (HoldsTopScript(dir)) return dir;
    return {};
}

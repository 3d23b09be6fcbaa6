// The libraries the saver executable links: GTK only through its settings-dialog
// module, so that saver mode starts without loading it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The NEEDED entries of the ELF file `path`, as readelf -d lists them.
std::vector<std::string> Needed(const std::string& path) {
    std::vector<std::string> needed;
    FILE* pipe = ::popen(("readelf -d '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return needed;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe)) {
        const std::string text = line.data();
        const size_t open = text.find("Shared library: [");
        if (text.find("(NEEDED)") == std::string::npos || open == std::string::npos) continue;
        const size_t start = open + 17;
        needed.push_back(text.substr(start, text.find(']', start) - start));
    }
    ::pclose(pipe);
    return needed;
}

bool Links(const std::vector<std::string>& needed, const std::string& prefix) {
    for (const std::string& library : needed)
        if (library.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string Join(const std::vector<std::string>& list) {
    std::ostringstream out;
    for (const std::string& item : list) out << item << ' ';
    return out.str();
}

TEST(LinkedLibrariesExeTest, OnlyTheSettingsModuleLinksGtk) {
    const auto saver = Needed(LUMO_BINARY_DIR "/lumo-brivane");
    ASSERT_TRUE(Links(saver, "libc.so")) << "readelf listed nothing: " << Join(saver);
    EXPECT_FALSE(Links(saver, "libgtk-3")) << Join(saver);
    EXPECT_FALSE(Links(saver, "libgdk-3")) << Join(saver);
    // Saver mode needs GStreamer: it stays linked.
    EXPECT_TRUE(Links(saver, "libgstreamer-1.0")) << Join(saver);
    const auto module = Needed(LUMO_BINARY_DIR "/lumo-brivane-settings-dialog.so");
    EXPECT_TRUE(Links(module, "libgtk-3")) << Join(module);
}

}  // namespace

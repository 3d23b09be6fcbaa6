// One version everywhere: project() in CMakeLists.txt, the newest entry of
// debian/changelog, the newest release of the AppStream description and what
// `lumo-brivane --version` prints.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first match of `pattern`'s first group in the file at `path`; "" when none.
std::string FirstMatch(const std::string& path, const std::string& pattern) {
    const std::string text = ReadFile(path);
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return "";
    return match[1].str();
}

constexpr const char* kProjectVersion = LUMO_PROJECT_VERSION;

TEST(VersionExeTest, ChangelogNamesTheProjectVersion) {
    // The first line: "lumo-brivane (VERSION) DISTRIBUTION; urgency=...".
    const std::string path = std::string(LUMO_SOURCE_DIR) + "/debian/changelog";
    EXPECT_EQ(FirstMatch(path, R"(^lumo-brivane \(([^)\s]+)\) )"), kProjectVersion) << path;
}

TEST(VersionExeTest, AppStreamNewestReleaseIsTheProjectVersion) {
    // Releases are listed newest first.
    const std::string path = std::string(LUMO_SOURCE_DIR) + "/resources/io.github.lumo_brivane.lumo_brivane.metainfo.xml";
    EXPECT_EQ(FirstMatch(path, R"re(<release\s[^>]*version="([^"]+)")re"), kProjectVersion) << path;
}

TEST(VersionExeTest, VersionOptionPrintsTheProjectVersion) {
    FILE* pipe = ::popen((std::string("timeout 20 ") + LUMO_BINARY_DIR + "/lumo-brivane --version").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, std::string("lumo-brivane ") + kProjectVersion + "\n");
}

}  // namespace

/*
 * Checks how a name from a script is joined to a directory: SceneEngine::ResolvePath rewrites the
 * string in place, putting the directory before a relative name and leaving a path with a drive
 * alone.
 */
#include <gtest/gtest.h>

#include "scene/HostPath.h"
#include "scene/SceneEngine.h"

namespace {

const std::string kData(HostPath::kDataDirectory);

struct ResolveCase {
    std::string name;
    std::string expected;
};

class ResolvePathTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePathTest, AgainstTheDataDirectory) {
    std::string path = GetParam().name;
    SceneEngine::ResolvePath(kData, path);
    EXPECT_EQ(path, GetParam().expected);
    // A resolved path is absolute: resolving it again changes nothing.
    std::string again = path;
    SceneEngine::ResolvePath(kData, again);
    EXPECT_EQ(again, path);
}

// The directory ends in a backslash, so names are appended directly. ..\a.txt loses only its dots
// and stays below the data directory, with the same result as \a.txt.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolvePathTest,
    ::testing::Values(ResolveCase{"scene2.txt", kData + "scene2.txt"},
                      ResolveCase{".\\scene2.txt", kData + "scene2.txt"},
                      ResolveCase{"D:\\shows\\a.txt", "D:\\shows\\a.txt"},
                      ResolveCase{"..\\a.txt", kData + "\\a.txt"},
                      ResolveCase{"\\a.txt", kData + "\\a.txt"},
                      ResolveCase{"", kData},
                      ResolveCase{".", kData},
                      ResolveCase{"sub\\pic.bmp", kData + "sub\\pic.bmp"}));

TEST(ResolvePathTest, LongPathsAreKeptWhole) {
    const std::string directory = kData + std::string(5000, 'd') + "\\";
    std::string path(3000, 'n');
    SceneEngine::ResolvePath(directory, path);
    // The sizes add up exactly: nothing is cut and no separator is added.
    EXPECT_EQ(path.size(), directory.size() + 3000);
}

}  // namespace

/*
 * Checks how Windows paths in script text become files on the host. A temporary folder plays the
 * data directory: HostPath::Map turns absolute paths below that directory into host paths and
 * answers the rest with an empty string. Relative names go through SceneEngine::ResolvePath first,
 * then to ScriptReader, which is given the HostPath to open them with.
 */
#include "scene/HostPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scene/ScriptReader.h"
#include "scene/SceneEngine.h"
#include "tests/support/TempDir.h"

namespace {

class HostPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("scenescript.txt", "top\n");
        dir.Write("scene2.txt", "two\n");
        dir.Write("Sub/Pic.BMP", "pic\n");
        dir.Write("Still_1.bmp", "still\n");
        dir.Write("\xE3\x83\xAB\xE3\x83\xA2.bmp", "katakana\n");  // "ルモ.bmp" in UTF-8
    }
    std::string Host(const std::string& relative) const { return dir.Path() + "/" + relative; }

    TempDir dir;
};

struct MapCase {
    std::string text;
    std::string relative;  // expected host path below the data folder; "-" = no host path
};

// HostPathTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostPathMapTest : public HostPathTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(HostPathMapTest, MapsScriptTextOntoHostFile) {
    HostPath paths(dir.Path());
    const MapCase& c = GetParam();
    const std::string mapped = paths.Map(c.text);
    if (c.relative == "-") EXPECT_EQ(mapped, "") << c.text;
    else EXPECT_EQ(mapped, Host(c.relative)) << c.text;
}

// Map needs no existing file: missing.txt maps, and x\.. cancels out although there is no folder
// x. A path that starts with one backslash is taken from the data folder, while C:\scene2.txt,
// with its drive given, has no host path. The NUL is appended as a char because a string built
// from a plain literal would stop before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostPathMapTest,
    ::testing::Values(
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\scenescript.txt", "scenescript.txt"},
        MapCase{"C:\\WINDOWS\\system32\\LUMObrivanesrc\\scenescript.txt", "scenescript.txt"},
        MapCase{"c:\\windows\\System32\\lumobrivanesrc\\SCENE2.TXT", "scene2.txt"},  // case fallback
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\sub\\pic.bmp", "Sub/Pic.BMP"},
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\\\scene2.txt", "scene2.txt"},  // "..\" resolved
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\.\\scene2.txt", "scene2.txt"},
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\x\\..\\scene2.txt", "scene2.txt"},
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\missing.txt", "missing.txt"},
        MapCase{"\\Still_1.bmp", "Still_1.bmp"},              // root of the current drive
        MapCase{"\\..\\..\\Still_1.bmp", "Still_1.bmp"},      // ".." stops at the root
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\\x83\x8B\x83\x82.bmp",
                "\xE3\x83\xAB\xE3\x83\xA2.bmp"},            // CP932 name
        MapCase{"C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\..\\scene2.txt", "-"},  // leaves the folder
        MapCase{"C:\\WINDOWS\\SYSTEM32\\other\\scene2.txt", "-"},
        MapCase{"C:\\scene2.txt", "-"}, MapCase{"D:\\shows\\a.txt", "-"},
        MapCase{"C:scene2.txt", "-"}, MapCase{"\\\\server\\share\\a.txt", "-"},
        MapCase{"scene2.txt", "-"}, MapCase{"", "-"},
        // A NUL ends the host's name: "..\0x" would pass as a name yet open as "..".
        MapCase{std::string("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\..") + '\0' + "x\\scene2.txt", "-"},
        MapCase{std::string("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\scene2.txt") + '\0', "-"}));

TEST_F(HostPathTest, OnlyRegularFilesOpen) {
    HostPath paths(dir.Path());
    std::FILE* file = paths.OpenForReading("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\scene2.txt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The data folder itself (an empty name resolves to it) is no file.
    EXPECT_EQ(paths.OpenForReading(std::string(HostPath::kDataDirectory)), nullptr);
    // Sub exists, and on Linux fopen for reading succeeds on a directory, so success of the open
    // alone would not be enough.
    EXPECT_EQ(paths.OpenForReading("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\Sub"), nullptr);
    // A named pipe would block an ordinary open until a writer comes.
    ASSERT_EQ(::mkfifo(Host("pipe.txt").c_str(), 0600), 0);
    // Nothing ever writes to the pipe, so a blocking open would hang the test here instead of
    // failing it.
    EXPECT_EQ(paths.OpenForReading("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\pipe.txt"), nullptr);
}

TEST_F(HostPathTest, ResolvedNamesOpenThroughTheReader) {
    HostPath paths(dir.Path());
    ScriptReader reader(&paths);
    // ..\scene2.txt does not reach the parent folder: ResolvePath drops just the two dots, which
    // leaves a doubled backslash after the data directory, and Map reads that as one.
    for (const char* name : {"scene2.txt", ".\\scene2.txt", "..\\scene2.txt", "SUB\\PIC.bmp"}) {
        std::string path = name;
        SceneEngine::ResolvePath(std::string(HostPath::kDataDirectory), path);
        EXPECT_TRUE(reader.Open(path)) << name;
    }
    // scene2.txt exists in the data folder, so this open would succeed if drive and folder were
    // ignored.
    std::string path = "D:\\shows\\scene2.txt";
    SceneEngine::ResolvePath(std::string(HostPath::kDataDirectory), path);
    EXPECT_FALSE(reader.Open(path));
}

TEST(HostPathUtf8Test, ConvertsOnlyWhatIsNotUtf8) {
    EXPECT_EQ(HostPath::ToUtf8("plain.txt"), "plain.txt");
    EXPECT_EQ(HostPath::ToUtf8("\xE3\x83\xAB"), "\xE3\x83\xAB");
    // 0x83 cannot begin a UTF-8 character, so the text is read as CP932: six characters of two
    // bytes become six of three, 12 bytes in and 18 out.
    EXPECT_EQ(HostPath::ToUtf8("\x83\x8B\x83\x82\x83\x81\x83\x6A\x83\x85\x81\x5B"),
              "\xE3\x83\xAB\xE3\x83\xA2\xE3\x83\xA1\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC");  // ルモメニュー
    // Bytes that are no CP932 stay as they are instead of being lost.
    const std::string odd = HostPath::ToUtf8("a\xFF" "b");
    EXPECT_EQ(odd.front(), 'a');
    EXPECT_EQ(odd.back(), 'b');
}

TEST(HostPathLongTest, LongPathsMapWithoutLimit) {
    TempDir dir;
    HostPath paths(dir.Path());
    const std::string text = std::string(HostPath::kDataDirectory) + std::string(4000, 'a') + "\\b.txt";
    const std::string mapped = paths.Map(text);
    EXPECT_EQ(mapped, dir.Path() + "/" + std::string(4000, 'a') + "/b.txt");
    // The file does not exist, and common Linux file systems refuse names over 255 bytes; the
    // answer is null.
    EXPECT_EQ(paths.OpenForReading(text), nullptr);
}

}  // namespace

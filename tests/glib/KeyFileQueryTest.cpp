/*
 * Checks how a number is read from the settings file: which texts count as a value, which status
 * the others give, and that a failed query leaves the caller's variable alone. The tests write a
 * file through SettingsFolder, or leave it absent, and query it through an opened key. Keys stay
 * open while the file changes beneath them, so a value remembered from an earlier read would make
 * these tests fail.
 */
#include <gtest/gtest.h>

#include "tests/glib/SettingsFolder.h"

namespace {

struct QueryCase {
    const char* file;
    const char* name;
    LSTATUS status;
    uint32_t value;  // read back on ERROR_SUCCESS
};

// Preset before a query that may fail; finding it afterwards proves that nothing was stored, which
// a preset of 0 could not tell from a stored 0.
constexpr uint32_t kUntouched = 0xdeadbeef;

// The largest accepted value is 4294967295; one more gives ERROR_INVALID_DATA instead of wrapping
// to 0. A key that exists with a bad value is kept apart from a missing one, and a translated
// entry such as brightness[de] does not stand in for brightness.
TEST(KeyFileQueryTest, ReadsOnlyOneUnsignedDecimalNumber) {
    const QueryCase cases[] = {
        {"[settings]\nbrightness=32\n", "brightness", ERROR_SUCCESS, 32},
        {"[settings]\nbrightness=0\n", "brightness", ERROR_SUCCESS, 0},
        {"[settings]\nbrightness =  7  \n", "brightness", ERROR_SUCCESS, 7},
        {"[settings]\nbrightness=\\s7\\s\n", "brightness", ERROR_SUCCESS, 7},
        {"[settings]\nbrightness=007\n", "brightness", ERROR_SUCCESS, 7},
        {"[settings]\nbrightness=4294967295\n", "brightness", ERROR_SUCCESS, 4294967295u},
        {"[settings]\nwhite balance=1\n", "white balance", ERROR_SUCCESS, 1},
        {"[settings]\nbackground music=2\n", "background music", ERROR_SUCCESS, 2},
        {"[settings]\nbrightness=4294967296\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=99999999999999999999\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=-1\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=+5\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=abc\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=1.5\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=0x10\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=7abc\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=7 8\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nbrightness=\\x\n", "brightness", ERROR_INVALID_DATA, 0},
        {"[settings]\nhue=5\n", "brightness", ERROR_FILE_NOT_FOUND, 0},
        {"[settings]\nbrightness[de]=5\n", "brightness", ERROR_FILE_NOT_FOUND, 0},
        {"[other]\nbrightness=5\n", "brightness", ERROR_FILE_NOT_FOUND, 0},
        {"", "brightness", ERROR_FILE_NOT_FOUND, 0},
        {"[settings]\nbrightness=5\n", "", ERROR_FILE_NOT_FOUND, 0},
        {"[settings]\nbrightness=5\n", "brightness=5", ERROR_FILE_NOT_FOUND, 0},
    };
    SettingsFolder folder;
    // Starts as an error so that the check below passes only if Open really reports success.
    LSTATUS opened = ERROR_WRITE_FAULT;
    auto key = folder.Open(&opened);
    ASSERT_EQ(opened, ERROR_SUCCESS);
    ASSERT_TRUE(key);
    // One key for all cases: every query reads the file as it is now.
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(std::string("file \"") + c.file + "\", name \"" + c.name + "\"");
        folder.WriteFile(c.file);
        uint32_t value = kUntouched;
        EXPECT_EQ(key->QueryValue(c.name, &value), c.status);
        EXPECT_EQ(value, c.status == ERROR_SUCCESS ? c.value : kUntouched);
    }
}

// A missing file gives the same status as a missing key, and neither opening nor querying creates
// it.
TEST(KeyFileQueryTest, NoFileReadsAsMissing) {
    SettingsFolder folder;
    auto key = folder.Open();
    ASSERT_TRUE(key);
    uint32_t value = kUntouched;
    EXPECT_EQ(key->QueryValue("brightness", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, kUntouched);
    EXPECT_FALSE(folder.Exists());
}

TEST(KeyFileQueryTest, EachOpenedKeySeesTheOtherKeysWrites) {
    SettingsFolder folder;
    auto writer = folder.Open();
    auto reader = folder.Open();
    ASSERT_TRUE(writer && reader);
    uint32_t value = 0;
    // The second round matters: a reader that held on to its first answer would still return 12
    // after 63 was written.
    for (const uint32_t written : {12u, 63u}) {
        ASSERT_EQ(writer->SetValue("contrast", written), ERROR_SUCCESS);
        EXPECT_EQ(reader->QueryValue("contrast", &value), ERROR_SUCCESS);
        EXPECT_EQ(value, written);
    }
}

}  // namespace

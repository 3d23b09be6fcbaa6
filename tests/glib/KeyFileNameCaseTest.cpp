// Setting names without regard to letter case, as a hand-edited file may spell them: a
// read takes the exact name, else the first key that matches; a write changes that key
// under its own spelling, and adds the name as given only when nothing matches.
#include <gtest/gtest.h>

#include "tests/glib/SettingsFolder.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(KeyFileNameCaseTest, ReadsAndWritesTheKeyAsTheFileSpellsIt) {
    struct Case {
        const char* what;
        const char* file;       // the [settings] group's lines
        const char* name;       // the name asked for
        uint32_t read;          // what it reads as
        const char* written;    // the line after writing 7
        const char* untouched;  // a line the write leaves as it was ("" for none)
    };
    const Case cases[] = {
        {"capitalised", "Brightness=40\n", "brightness", 40, "Brightness=7\n", ""},
        {"upper case, with blanks in the name", "WHITE BALANCE=3\n", "white balance", 3, "WHITE BALANCE=7\n", ""},
        {"the first match wins", "hUE=1\nHue=2\n", "hue", 1, "hUE=7\n", "Hue=2\n"},
        {"the exact name wins", "BRIGHTNESS=5\nbrightness=6\n", "brightness", 6, "brightness=7\n", "BRIGHTNESS=5\n"},
        {"a longer name is another name", "brightness2=9\n", "brightness", 0, "brightness=7\n", "brightness2=9\n"},
    };
    for (const Case& c : cases) {
        SettingsFolder folder;
        folder.WriteFile(std::string("[settings]\n") + c.file);
        auto key = folder.Open();
        ASSERT_TRUE(key) << c.what;
        uint32_t value = 0;
        const LSTATUS status = key->QueryValue(c.name, &value);
        if (c.read == 0) {
            EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << c.what;
        } else {
            EXPECT_EQ(status, ERROR_SUCCESS) << c.what;
            EXPECT_EQ(value, c.read) << c.what;
        }
        ASSERT_EQ(key->SetValue(c.name, 7), ERROR_SUCCESS) << c.what;
        const std::string text = folder.ReadFile();
        EXPECT_EQ(Count(text, c.written), 1u) << c.what << ":\n" << text;
        if (*c.untouched) {
            EXPECT_EQ(Count(text, c.untouched), 1u) << c.what << ":\n" << text;
        }
        // Never a second key beside the one that matched.
        EXPECT_EQ(Count(text, "=7\n"), 1u) << c.what << ":\n" << text;
        EXPECT_EQ(key->QueryValue(c.name, &value), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(value, 7u) << c.what;
    }
}

}  // namespace

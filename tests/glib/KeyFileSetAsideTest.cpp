/*
 * Checks what happens to a settings file that cannot be parsed: it is renamed out of the way with
 * its bytes unchanged, and a fresh file takes its place at the next write. Opening a key or
 * writing through one moves the file, while a query leaves it where it is. UnparseableFiles
 * supplies the bad contents, and KeptFiles finds the renamed copies in the folder.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/glib/SettingsFile.h"
#include "tests/glib/SettingsFolder.h"

namespace {

// The names of the kept-aside files in the folder.
std::vector<std::string> KeptFiles(const SettingsFolder& folder) {
    // Two digit groups of eight and six, then an optional number. The whole name must match, so
    // settings.ini and its lock file are not counted.
    static const std::regex kKept(R"(settings\.ini\.unreadable-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::string> kept;
    for (const std::string& name : folder.Entries())
        if (std::regex_match(name, kKept)) kept.push_back(name);
    return kept;
}

// A key file that parses, padded with a comment to exactly `size` bytes.
std::string ValidFileOfSize(std::size_t size) {
    // The head is 25 bytes and the closing line break one more, so a size of 30 gets 4 filler
    // letters. The size must be at least 26, or the subtraction would wrap.
    const std::string head = "[settings]\nbrightness=3\n#";
    return head + std::string(size - head.size() - 1, 'x') + "\n";
}

struct Unparseable {
    const char* what;
    std::string bytes;
};

// The junk entry passes its length explicitly because a string built from the bare literal would
// end at the first zero byte. The oversized entry is valid text, so its length alone, one byte
// past the limit, makes it unacceptable.
std::vector<Unparseable> UnparseableFiles() {
    return {
        {"binary junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\n[settings]\nbrightness=1\n", 34)},
        {"no key-value pair", "[settings]\nbrightness 5\n"},
        {"larger than 1 MiB", ValidFileOfSize(SettingsFile::kMaxBytes + 1)},
        {"a value not UTF-8", "[settings]\nbrightness=5\nhue=\xc3\x28\n"},
        {"a comment not UTF-8", "# caf\xe9\n[settings]\nbrightness=5\n"},
    };
}

TEST(KeyFileSetAsideTest, AnUnparseableFileIsKeptAsideWhenTheKeyOpens) {
    for (const Unparseable& file : UnparseableFiles()) {
        SCOPED_TRACE(file.what);
        SettingsFolder folder;
        folder.WriteFile(file.bytes);
        LSTATUS status = ERROR_WRITE_FAULT;
        auto key = folder.Open(&status);
        ASSERT_EQ(status, ERROR_SUCCESS);
        ASSERT_TRUE(key);
        EXPECT_FALSE(folder.Exists());
        const std::vector<std::string> kept = KeptFiles(folder);
        ASSERT_EQ(kept.size(), 1u);
        // Compared as a plain condition so that a mismatch does not print more than a mebibyte of
        // text.
        EXPECT_TRUE(folder.ReadFile(kept[0]) == file.bytes) << "the kept file's bytes changed";

        uint32_t value = 0;
        EXPECT_EQ(key->QueryValue("brightness", &value), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(key->SetValue("brightness", 32), ERROR_SUCCESS);
        EXPECT_EQ(folder.ReadFile(), "[settings]\nbrightness=32\n");
        // The write starts a new file and must not set anything further aside.
        EXPECT_EQ(KeptFiles(folder), kept);
    }
}

// The limit is inclusive: the same kind of content is read at exactly kMaxBytes and set aside at
// one byte more.
TEST(KeyFileSetAsideTest, AFileOfExactlyOneMebibyteIsRead) {
    SettingsFolder folder;
    folder.WriteFile(ValidFileOfSize(SettingsFile::kMaxBytes));
    auto key = folder.Open();
    ASSERT_TRUE(key);
    EXPECT_TRUE(folder.Exists());
    EXPECT_TRUE(KeptFiles(folder).empty());
    uint32_t value = 0;
    EXPECT_EQ(key->QueryValue("brightness", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
}

// The files are set aside in quick succession, so names built from the time alone could collide
// and one copy replace another.
TEST(KeyFileSetAsideTest, EveryKeptFileGetsItsOwnName) {
    SettingsFolder folder;
    const std::vector<Unparseable> files = UnparseableFiles();
    for (const Unparseable& file : files) {
        folder.WriteFile(file.bytes);
        ASSERT_TRUE(folder.Open());
    }
    const std::vector<std::string> kept = KeptFiles(folder);
    ASSERT_EQ(kept.size(), files.size());
    // Each file is kept whole under one of the names.
    for (const Unparseable& file : files) {
        SCOPED_TRACE(file.what);
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](const std::string& name) { return folder.ReadFile(name) == file.bytes; }), 1);
    }
}

TEST(KeyFileSetAsideTest, AFileThatBecameUnparseableIsKeptAsideByTheNextWrite) {
    SettingsFolder folder;
    folder.WriteFile("[settings]\nhue=4\n");
    auto key = folder.Open();
    ASSERT_TRUE(key);
    const std::string junk = "not a key file\n";
    folder.WriteFile(junk);
    uint32_t value = 0;
    // The key was opened on a good file, yet hue is gone: the query goes by the present contents,
    // not by what was there at opening.
    EXPECT_EQ(key->QueryValue("hue", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(folder.ReadFile(), junk) << "reading changes nothing";

    ASSERT_EQ(key->SetValue("contrast", 8), ERROR_SUCCESS);
    // The new file holds just the key written now; the earlier hue=4 does not come back.
    EXPECT_EQ(folder.ReadFile(), "[settings]\ncontrast=8\n");
    const std::vector<std::string> kept = KeptFiles(folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(folder.ReadFile(kept[0]), junk);
}

}  // namespace

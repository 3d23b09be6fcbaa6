/*
 * Checks how a setting is written to disk: the folder and file permissions, what else in the file
 * survives, replacement by a new file, and writes that must fail without a trace. Inode numbers
 * tell a replaced file from one left alone, which comparing contents could not do. The last test
 * drops privileges in a child process, because root is not held back by a read-only folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/glib/ChildProcess.h"
#include "tests/glib/SettingsFolder.h"

namespace {

// Gives 0 when the path cannot be examined, which lets a test use 0 to mean that the file does not
// exist.
mode_t Permissions(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Uses lstat so that a symbolic link reports its own inode and not that of its target; 0 stands
// for a missing path.
ino_t Inode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// CreateKey makes the whole missing folder chain, but the settings file and its lock file appear
// with the first SetValue. The value used is the largest 32-bit one, so the round trip also covers
// the upper limit.
TEST(KeyFileWriteTest, MakesAPrivateFolderAndFileOnTheFirstWrite) {
    TempDir home;
    KeyFileRegistry registry(home.Path() + "/not/yet/there");
    std::unique_ptr<RegistryHandle> key;
    ASSERT_EQ(registry.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &key), ERROR_SUCCESS);
    ASSERT_TRUE(key);
    EXPECT_EQ(registry.Folder(), home.Path() + "/not/yet/there/lumo-brivane");
    EXPECT_EQ(Permissions(registry.Folder()), 0700u);
    const std::string file = registry.Folder() + "/settings.ini";
    EXPECT_EQ(Permissions(file), 0u) << "opening makes no file";

    ASSERT_EQ(key->SetValue("white balance", 4294967295u), ERROR_SUCCESS);
    EXPECT_EQ(Permissions(file), 0600u);
    EXPECT_EQ(Permissions(file + ".lock"), 0600u);
    uint32_t value = 0;
    EXPECT_EQ(key->QueryValue("white balance", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 4294967295u);
}

TEST(KeyFileWriteTest, ChangesOneKeyAndKeepsEverythingElse) {
    SettingsFolder folder;
    // Lines the two writes must leave alone, among them comments, a translated entry, a value that
    // is not a number and a foreign group.
    const char* kept[] = {
        "# written by hand",
        "[settings]",
        "# the camera's gain",
        "brightness[de]=7",
        "future option=abc",
        "hue=9",
        "[other group]",
        "size=12",
    };
    folder.WriteFile("# written by hand\n[settings]\n# the camera's gain\nbrightness=12\nbrightness[de]=7\n"
                     "future option=abc\nhue=9\n\n[other group]\nsize=12\n");
    auto key = folder.Open();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue("brightness", 40), ERROR_SUCCESS);
    ASSERT_EQ(key->SetValue("backlight compensation", 1), ERROR_SUCCESS);

    const std::string text = folder.ReadFile();
    for (const char* line : kept) EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
    EXPECT_EQ(text.find("brightness=12"), std::string::npos);
    // A missing line makes find return npos, the largest possible value, so this comparison fails
    // then too. Coming before the other group shows that the key was written inside [settings].
    EXPECT_LT(text.find("brightness=40\n"), text.find("[other group]")) << text;
    EXPECT_LT(text.find("backlight compensation=1\n"), text.find("[other group]")) << text;
    uint32_t value = 0;
    EXPECT_EQ(key->QueryValue("brightness", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 40u);
    EXPECT_EQ(key->QueryValue("hue", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(key->QueryValue("backlight compensation", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
}

TEST(KeyFileWriteTest, ReplacesTheFileByRenameBesideALastingLockFile) {
    SettingsFolder folder;
    auto key = folder.Open();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue("sharpness", 1), ERROR_SUCCESS);
    const ino_t lock = Inode(folder.Path("settings.ini.lock"));
    ino_t file = Inode(folder.Path());
    // Inode returns 0 for a missing file, so these checks make sure that the comparisons below are
    // between real files.
    ASSERT_NE(lock, 0u);
    ASSERT_NE(file, 0u);
    EXPECT_NE(lock, file);
    for (uint32_t round = 2; round <= 4; ++round) {
        ASSERT_EQ(key->SetValue("sharpness", round), ERROR_SUCCESS);
        const ino_t replaced = Inode(folder.Path());
        EXPECT_NE(replaced, file) << "round " << round;
        file = replaced;
        // The lock file must stay the same inode: processes locking different inodes under one
        // name would not exclude each other.
        EXPECT_EQ(Inode(folder.Path("settings.ini.lock")), lock);
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
}

// Whatever the reason for the failure, the write must report ERROR_WRITE_FAULT, keep the same file
// with the same bytes, and leave no temporary file behind. In the size case the filler brings the
// file to exactly 1048576 bytes, so it still opens, and adding hue=9 with its line break would
// take it 6 bytes over.
TEST(KeyFileWriteTest, AFailedWriteLeavesTheFileAsItWas) {
    const std::string original = "[settings]\n# note\nbrightness=3\n";
    struct Case {
        const char* what;
        std::string name;
        std::string fileBytes;  // the settings file before the write
        bool lockIsLink;
    };
    const Case cases[] = {
        {"empty name", "", original, false},
        {"name with =", "a=b", original, false},
        {"name with [", "a[b", original, false},
        {"name with ]", "a]b", original, false},
        {"name with a line break", "a\nb=1", original, false},
        {"name that reads as a comment", "#brightness", original, false},
        {"name starting with a blank", " brightness", original, false},
        {"name ending with a blank", "brightness ", original, false},
        {"name not UTF-8", "bright\xff", original, false},
        {"lock file is a symbolic link", "brightness", original, true},
        {"file would pass 1 MiB", "hue", original + "#" + std::string((1 << 20) - original.size() - 2, 'x') + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFolder folder;
        folder.WriteFile(c.fileBytes);
        // The link's target does not exist, so opening the lock file through the link with
        // permission to create would make it appear here.
        const std::string elsewhere = folder.Home() + "/elsewhere";
        if (c.lockIsLink) {
            ASSERT_EQ(::symlink(elsewhere.c_str(), folder.Path("settings.ini.lock").c_str()), 0);
        }
        auto key = folder.Open();
        ASSERT_TRUE(key);
        // Taken after opening and before the write, since even a rewrite with identical bytes
        // would give the file another inode.
        const ino_t before = Inode(folder.Path());
        EXPECT_EQ(key->SetValue(c.name, 9), ERROR_WRITE_FAULT);
        EXPECT_EQ(Inode(folder.Path()), before);
        EXPECT_EQ(folder.ReadFile(), c.fileBytes);
        EXPECT_NE(::access(elsewhere.c_str(), F_OK), 0) << "the link was followed";
        for (const std::string& name : folder.Entries())
            EXPECT_TRUE(name == "settings.ini" || name == "settings.ini.lock") << "left behind: " << name;
        uint32_t value = 0;
        // All the cases start with brightness=3, including the one that tries to change it, so the
        // old value must still be readable.
        EXPECT_EQ(key->QueryValue("brightness", &value), ERROR_SUCCESS);
        EXPECT_EQ(value, 3u);
    }
}

TEST(KeyFileWriteTest, AWriteIntoAFolderThatBecameReadOnlyChangesNothing) {
    SettingsFolder folder;
    auto key = folder.Open();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue("saturation", 20), ERROR_SUCCESS);
    const std::string before = folder.ReadFile();
    ASSERT_EQ(::chmod(folder.Folder().c_str(), 0500), 0);
    // A failed gtest check inside the forked child would not reach the parent, so the child
    // reports through its exit code: 1 for opening, 2 for the write's status, 3 for the value read
    // afterwards.
    const int result = RunUnprivileged(folder.Home(), [&] {
        // Some environments grant write access despite the mode bits; the test then proves nothing
        // and is skipped.
        if (::access(folder.Folder().c_str(), W_OK) == 0) return kChildSkipped;
        KeyFileRegistry registry(folder.Home());
        std::unique_ptr<RegistryHandle> opened;
        // A new key cannot be opened at all in a read-only folder, and the output pointer must
        // stay empty.
        if (registry.CreateKey(RegistryRoot::CurrentUser, KeyFileRegistry::kSubKey, &opened) != ERROR_ACCESS_DENIED || opened) return 1;
        // The key opened before the folder became read-only.
        const LSTATUS status = key->SetValue("saturation", 21);
        if (status != ERROR_WRITE_FAULT && status != ERROR_ACCESS_DENIED) return 2;
        uint32_t value = 0;
        // Reading still works through the key whose write has just failed, and gives the value
        // from before.
        if (key->QueryValue("saturation", &value) != ERROR_SUCCESS || value != 20) return 3;
        return 0;
    });
    ::chmod(folder.Folder().c_str(), 0700);
    if (result == kChildSkipped) GTEST_SKIP() << "this process can write into a read-only folder";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.ReadFile(), before);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
}

}  // namespace

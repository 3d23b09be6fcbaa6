// Two users without $XDG_RUNTIME_DIR sharing one sticky temp folder: each one's locks are
// their own, so neither's saver or idle watcher shuts the other's out; a folder of the
// lock folder's name made beforehand by the other user only leaves the saver without its
// lock. The second user is nobody (setpriv, which needs root).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

constexpr uid_t kOther = 65534;  // nobody

using Result = CommandResult;

// Runs lumo-brivane as `uid` with `arguments`, no runtime folder, `temp` as the temp
// folder, no display and no buses; its exit status and standard error.
Result RunAs(uid_t uid, const std::string& temp, const std::string& arguments) {
    const std::string who = uid == ::geteuid() ? "" : "setpriv --reuid=" + std::to_string(uid) +
                                                          " --regid=" + std::to_string(uid) + " --clear-groups ";
    const std::string command = who + "env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY TMPDIR='" + temp +
                                "' HOME='" + temp + "' DBUS_SESSION_BUS_ADDRESS=disabled: "
                                "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent LUMO_BRIVANE_IDLE_SOURCE_WAIT_MS=3000 "
                                "timeout 30 " LUMO_BINARY_DIR "/lumo-brivane " + arguments + " 2>&1 >/dev/null";
    return RunShellCommand(command);
}

class PerUserLockExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "runs a second user through setpriv, which needs root";
        // A shared temp folder as /tmp is: everyone may write, only owners may remove.
        ASSERT_EQ(::chmod(temp.Path().c_str(), 01777), 0);
    }
    TempDir temp;
};

TEST_F(PerUserLockExeTest, EachUsersWatcherHoldsItsOwnLock) {
    // The other user's watcher holds its lock while it waits for an idle source (3 s).
    Result other;
    std::thread first([&] { other = RunAs(kOther, temp.Path(), "--on-idle --verbose"); });
    std::this_thread::sleep_for(1s);
    const Result mine = RunAs(::geteuid(), temp.Path(), "--on-idle --verbose");
    first.join();
    // Neither was shut out: both waited for a source and found none.
    EXPECT_EQ(other.status, 3) << other.errors;
    EXPECT_EQ(mine.status, 3) << mine.errors;
    EXPECT_EQ(mine.errors.find("another idle watcher is running"), std::string::npos) << mine.errors;
    EXPECT_EQ(other.errors.find("runs without its lock"), std::string::npos) << other.errors;
    EXPECT_EQ(mine.errors.find("runs without its lock"), std::string::npos) << mine.errors;
    struct stat st {};
    ASSERT_EQ(::lstat((temp.Path() + "/lumo-brivane-" + std::to_string(kOther)).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(PerUserLockExeTest, AFolderOfTheNameMadeByTheOtherUserLeavesTheSaverWithoutItsLockNotShutOut) {
    const std::string planted = temp.Path() + "/lumo-brivane-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chown(planted.c_str(), kOther, kOther), 0);
    // The saver: no display, so it ends at once, but not as "another copy".
    const Result saver = RunAs(::geteuid(), temp.Path(), "s --verbose --camera none");
    EXPECT_EQ(saver.errors.find("another copy is running"), std::string::npos) << saver.errors;
    EXPECT_NE(saver.errors.find("runs without its single-instance lock"), std::string::npos) << saver.errors;
    EXPECT_NE(saver.errors.find("belongs to another user"), std::string::npos) << saver.errors;
    // The watcher likewise.
    const Result watcher = RunAs(::geteuid(), temp.Path(), "--on-idle --verbose");
    EXPECT_EQ(watcher.status, 3) << watcher.errors;
    EXPECT_NE(watcher.errors.find("runs without its lock"), std::string::npos) << watcher.errors;
    // Nothing of ours went into the other user's folder.
    EXPECT_FALSE(std::filesystem::exists(planted + "/LUMO Brivane Screen Saver"));
}

}  // namespace

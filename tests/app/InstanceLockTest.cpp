#include "platform/posix/FlockInstanceLock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace {

// Exit status of a child process that tries to take the lock: 0 taken, 1 refused.
int TryInChild(const std::string& directory, const std::string& name) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FlockInstanceLock lock(directory);
        ::_exit(lock.Acquire(name) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLockTest, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
    TempDir dir;
    {
        FlockInstanceLock lock(dir.Path());
        ASSERT_TRUE(lock.Acquire("LUMO Brivane Screen Saver"));
        EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 1);
        EXPECT_EQ(TryInChild(dir.Path(), "another name"), 0);
    }
    // Released with its holder.
    EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 0);
}

TEST(InstanceLockTest, ReleasedWhenTheHoldingProcessEnds) {
    TempDir dir;
    const pid_t holder = ::fork();
    if (holder == 0) {
        FlockInstanceLock lock(dir.Path());
        if (!lock.Acquire("LUMO Brivane Screen Saver")) ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    // Wait until the holder has the lock.
    int attempts = 0;
    while (TryInChild(dir.Path(), "LUMO Brivane Screen Saver") == 0 && attempts++ < 500) ::usleep(10000);
    EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 0);
}

TEST(InstanceLockTest, UsesTheRuntimeFolder) {
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    FlockInstanceLock lock;
    EXPECT_EQ(lock.Directory(), dir.Path());
    ASSERT_TRUE(lock.Acquire("LUMO Brivane Screen Saver"));
    EXPECT_EQ(::access((dir.Path() + "/LUMO Brivane Screen Saver").c_str(), F_OK), 0);
}

}  // namespace

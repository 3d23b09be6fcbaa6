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
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        FlockInstanceLock lock(dir.Path());
        const char taken = lock.Acquire("LUMO Brivane Screen Saver") ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(taken, 'y');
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

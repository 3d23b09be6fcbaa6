/*
 * Checks a lock that lets one process at a time hold a name within a directory. Contention is
 * tested with real processes: the parent or a forked holder takes the lock, and another forked
 * child reports through its exit status whether it got it. Other tests change the environment
 * before building a lock without a directory, to see which folder it picks. Where no usable folder
 * or lock file is found, Acquire still succeeds and Problem carries the reason. Temporary folders
 * and changed variables are undone by destructors, so the order of declaration matters.
 */
#include "platform/posix/FlockInstanceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "tests/support/TempDir.h"

namespace {

// Exit status of a child process that tries to take the lock: 0 taken, 1 refused.
int TryInChild(const std::string& directory, const std::string& name) {
    // The child builds its own lock object and leaves through _exit, so neither the destructors
    // nor the exit handlers copied from the test process run in it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        FlockInstanceLock lock(directory);
        ::_exit(lock.Acquire(name) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches neither 0 nor 1 and so fails whichever
    // answer the caller expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names are independent within one directory: a second name can be taken while the first is held.
// The inner scope destroys the lock before the last attempt.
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

// SIGKILL lets no destructor run in the holder, so the release has to come from the system closing
// its descriptors. Waiting for the holder first makes sure that it has ended before the next
// attempt.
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
    // Blocks until the holder has tried to take the lock, so the attempt below cannot come too
    // early.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(taken, 'y');
    EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(TryInChild(dir.Path(), "LUMO Brivane Screen Saver"), 0);
}

// Sets an environment variable for the life of the object, then puts back what was.
class ScopedVariable {
public:
    // A null value removes the variable for the life of the object.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied, because the string getenv points to may change with the setenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a bare pointer, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    // Empty when the variable was not set at all, which is different from set to an empty string.
    std::optional<std::string> old_;
};

TEST(InstanceLockTest, UsesTheRuntimeFolder) {
    TempDir dir;
    ScopedVariable runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    FlockInstanceLock lock;
    EXPECT_EQ(lock.Directory(), dir.Path());
    ASSERT_TRUE(lock.Acquire("LUMO Brivane Screen Saver"));
    EXPECT_EQ(::access((dir.Path() + "/LUMO Brivane Screen Saver").c_str(), F_OK), 0);
}

TEST(InstanceLockTest, WithoutARuntimeFolderTheLocksLiveInAFolderOfTheUsersOwn) {
    TempDir temp;
    ::chmod(temp.Path().c_str(), 01777);
    ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedVariable tmpdir("TMPDIR", temp.Path().c_str());
    // The effective user id in the name gives each user a separate folder inside a temporary
    // directory shared by all.
    const std::string mine = temp.Path() + "/lumo-brivane-" + std::to_string(::geteuid());
    {
        FlockInstanceLock lock;
        EXPECT_EQ(lock.Directory(), mine);
        ASSERT_TRUE(lock.Acquire("LUMO Brivane Screen Saver"));
        EXPECT_TRUE(lock.Problem().empty()) << lock.Problem();
        struct stat st {};
        // lstat looks at the entry itself, so a link to a folder would not pass for the folder.
        ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
        // The mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly
        // 0700.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(TryInChild(mine, "LUMO Brivane Screen Saver"), 1);
    }
    // The folder made before is taken again as it is.
    FlockInstanceLock again;
    EXPECT_EQ(again.Directory(), mine);
}

TEST(InstanceLockTest, AFolderOfThatNameNotTheUsersOwnIsNotUsedAndTheLockIsGoneWithout) {
    // make plants something at the path the lock would use, with the temporary directory as its
    // second argument; why is a part of the expected Problem text.
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& temp)> make;
        const char* why;
    };
    const Case cases[] = {
        {"another user's", [](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0700);
             (void)!::chown(f.c_str(), 65534, 65534);
         }, "belongs to another user"},
        {"open to others", [](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         }, "may be entered by other users"},
        {"a link to a folder", [](const std::string& f, const std::string& t) {
             ::mkdir((t + "/elsewhere").c_str(), 0700);
             (void)!::symlink((t + "/elsewhere").c_str(), f.c_str());
         }, "is no folder"},
        {"a file", [](const std::string& f, const std::string&) {
             std::ofstream(f) << "x";
         }, "is no folder"},
    };
    for (const Case& c : cases) {
        TempDir temp;
        ::chmod(temp.Path().c_str(), 01777);
        ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedVariable tmpdir("TMPDIR", temp.Path().c_str());
        // Planted before the lock object exists, so the lock finds the path already occupied.
        c.make(temp.Path() + "/lumo-brivane-" + std::to_string(::geteuid()), temp.Path());
        FlockInstanceLock lock;
        EXPECT_EQ(lock.Directory(), "") << c.what;
        // Nobody holds it: the saver runs without the lock, and says why.
        EXPECT_TRUE(lock.Acquire("LUMO Brivane Screen Saver")) << c.what;
        EXPECT_NE(lock.Problem().find(c.why), std::string::npos) << c.what << ": " << lock.Problem();
        // Matters for the link case, where a lock file made through the link would land in this
        // folder.
        EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/elsewhere/LUMO Brivane Screen Saver")) << c.what;
    }
}

TEST(InstanceLockTest, ALockFileThatCannotBeOpenedIsNoOtherHolder) {
    TempDir dir;
    // A link planted in the lock's place is not followed.
    TempDir target;
    // The link points to a file that does not exist, so following it while creating the lock file
    // would leave that file behind as evidence.
    ASSERT_EQ(::symlink((target.Path() + "/taken").c_str(), (dir.Path() + "/LUMO Brivane Screen Saver").c_str()), 0);
    FlockInstanceLock lock(dir.Path());
    EXPECT_TRUE(lock.Acquire("LUMO Brivane Screen Saver"));
    EXPECT_NE(lock.Problem().find("cannot be opened"), std::string::npos) << lock.Problem();
    EXPECT_FALSE(std::filesystem::exists(target.Path() + "/taken"));
}

}  // namespace

// Runs test code in a forked child process and returns its exit code (128 + signal when
// it was killed). The child leaves with _exit, so nothing of the test runner runs twice.
#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Exit code of a child that cannot run its checks here (the test is skipped).
inline constexpr int kChildSkipped = 77;

inline int WaitForChild(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

inline int RunInChild(const std::function<int()>& body) {
    const pid_t pid = StartChild(body);
    return pid < 0 ? -1 : WaitForChild(pid);
}

// Runs `body` in a child for which file permissions apply: as root, `tree` is handed to
// the unprivileged user 65534 and the child becomes that user. kChildSkipped when the
// privileges cannot be dropped.
inline int RunUnprivileged(const std::string& tree, const std::function<int()>& body) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        std::error_code error;
        (void)::lchown(tree.c_str(), kNobody, kNobody);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, error))
            (void)::lchown(entry.path().c_str(), kNobody, kNobody);
    }
    return RunInChild([&] {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return kChildSkipped;
        return body();
    });
}

/*
 * Starts the running program again by fork and exec, limited to one test by GoogleTest's filter,
 * and polls until it ends or the time is up. A test that passes its own name from
 * CurrentTestName() needs something in the extra environment to tell the child apart, or it would
 * start itself again.
 */
#include "tests/gtk/ChildRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

int RunTestInChild(const std::string& fullName, const std::vector<std::string>& extraEnv,
                   std::chrono::seconds limit) {
    // Everything the child needs is made before the fork: only exec follows it.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must not change from here on.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + fullName;
    char* argv[] = {exe.data(), filter.data(), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    if (pid < 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Death by a signal gives 128 plus its number, such as 139 for SIGSEGV (11).
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

std::string CurrentTestName() {
    // Null outside a running test, so call this only from within one.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

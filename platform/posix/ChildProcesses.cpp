/*
 * Starts child processes and reports their ends through a pipe that an event loop can poll. The
 * SIGCHLD handler writes one byte to the pipe, WaitFor wakes on it, and TakeEnded drains it and
 * asks after each listed child. Start adds a pid to the list and TakeEnded alone removes it, so
 * Signal reaches only children not yet collected.
 */
#include "platform/posix/ChildProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace {

// The signals this process catches (SIGCHLD here, the end signals in EndSignals): a child
// starts with their default handling.
constexpr int kCaughtSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGCHLD};

// Also marks the handler as taken: a second object finds it set and stays inactive.
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous;

void OnChildEnded(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = 1;
    const int fd = g_writeFd;
    // A full pipe drops the byte: the loop wakes anyway and collects every child.
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

ChildProcesses::ChildProcesses() {
    if (g_writeFd >= 0) return;
    int fds[2];
    // Non-blocking at both ends: the handler must not stall on a full pipe, and TakeEnded's read
    // loop has to stop once it is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    g_writeFd = writeFd_;
    struct sigaction action{};
    action.sa_handler = OnChildEnded;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, &g_previous);
    active_ = true;
}

ChildProcesses::~ChildProcesses() {
    if (active_) {
        // The handler goes first, so that no late signal writes to a closed descriptor.
        sigaction(SIGCHLD, &g_previous, nullptr);
        g_writeFd = -1;
    }
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

void ChildProcesses::WaitFor(int otherFd) const {
    pollfd fds[2] = {{readFd_, POLLIN, 0}, {otherFd, POLLIN, 0}};
    // SIGCHLD itself interrupts poll despite SA_RESTART; the next round then sees the handler's
    // byte.
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

int32_t ChildProcesses::Start(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment, std::string* error) {
    std::vector<std::string> names;
    // The = keeps a name from matching a longer one: PATH= does not match PATHS=x.
    for (const auto& [name, value] : environment) names.push_back(name + "=");
    // This process's environment less the names set here, then those.
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return text.rfind(n, 0) == 0; }))
            variables.push_back(text);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers go into the strings' own buffers, so the vector must not change from here
    // until the spawn.
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    // The child starts with no signal blocked and the default handling of the signals
    // caught here.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : kCaughtSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        if (error) *error = program + ": " + std::strerror(result);
        return 0;
    }
    children_.push_back(pid);
    return pid;
}

void ChildProcesses::Signal(int32_t pid, int signal) {
    // Only a child not yet collected: its pid cannot have been reused.
    if (std::find(children_.begin(), children_.end(), pid) != children_.end()) ::kill(pid, signal);
}

std::vector<ChildProcesses::Ended> ChildProcesses::TakeEnded() {
    if (readFd_ >= 0) {
        unsigned char bytes[64];
        // Emptied before the children are asked: one that ends during the pass below leaves a
        // fresh byte and wakes the next wait.
        while (::read(readFd_, bytes, sizeof bytes) > 0) {
        }
    }
    std::vector<Ended> ended;
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        // Asked by pid, so that children started elsewhere in the process keep their status.
        const pid_t result = ::waitpid(*it, &status, WNOHANG);
        // ECHILD means there is no such child left to collect; its status is unknown and reported
        // as 0.
        if (result == *it || (result < 0 && errno == ECHILD)) {
            // A child ended by SIGTERM (15) gives 143.
            const int code = result < 0 ? 0 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ended.push_back({*it, code});
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

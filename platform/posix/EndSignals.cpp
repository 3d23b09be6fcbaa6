/*
 * Records end signals for a loop to pick up. The handler keeps the first signal's number in an
 * atomic and writes a byte to a pipe, so a poll on the descriptor wakes; Take hands the number out
 * once and drains the pipe. Install has to run first, as it makes the pipe before it sets the
 * handlers.
 */
#include "platform/posix/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_caught{0};
std::atomic<bool> g_ever{false};
int g_readFd = -1;
volatile sig_atomic_t g_writeFd = -1;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

void OnSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    // Replaces only 0, so with SIGINT and then SIGTERM pending, Take returns SIGINT.
    g_caught.compare_exchange_strong(none, signal);
    // Not cleared by Take, unlike g_caught.
    g_ever.store(true);
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = g_writeFd;
    // A full pipe drops the byte: a request is already waiting.
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

void EndSignals::Install() {
    // A repeated call keeps the pipe, as loops may already wait on it.
    if (g_readFd < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_readFd = fds[0];
            g_writeFd = fds[1];
        }
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

int EndSignals::Take(int* count) {
    const int signal = g_caught.exchange(0);
    int bytesRead = 0;
    if (g_readFd >= 0) {
        unsigned char bytes[64];
        ssize_t n = 0;
        while ((n = ::read(g_readFd, bytes, sizeof bytes)) > 0) bytesRead += static_cast<int>(n);
    }
    if (count) *count = bytesRead;
    return signal;
}

int EndSignals::Descriptor() { return g_readFd; }

bool EndSignals::Received() { return g_ever.load(); }

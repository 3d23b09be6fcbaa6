#include "platform/sdl/SdlSignalWatcher.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix/EndSignals.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr unsigned char kStop = 0;  // the byte that ends the watching thread

volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[3];

void OnSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = g_writeFd;
    // A full pipe drops the byte: a request to end is already waiting.
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

SdlSignalWatcher::SdlSignalWatcher(uint32_t eventType) : eventType_(eventType) {
    if (g_writeFd >= 0) return;  // another watcher is active
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    g_writeFd = writeFd_;
    thread_ = std::thread(&SdlSignalWatcher::Watch, this);

    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    active_ = true;
    // A request that came while the program started is delivered now.
    if (const int early = EndSignals::Take()) {
        SDL_Event event{};
        event.type = eventType_;
        event.user.code = early;
        SDL_PushEvent(&event);
    }
}

SdlSignalWatcher::~SdlSignalWatcher() {
    if (active_) {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
        g_writeFd = -1;
    }
    if (thread_.joinable()) {
        const unsigned char stop = kStop;
        while (::write(writeFd_, &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

void SdlSignalWatcher::Watch() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(readFd_, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == kStop) return;
        SDL_Event event{};
        event.type = eventType_;
        event.user.code = byte;
        SDL_PushEvent(&event);
    }
}

/*
 * A background thread polls two descriptors, one for signals and the read end of a pipe. A caught
 * signal becomes an SDL event, while a byte in the pipe ends the thread. The constructor claims a
 * process-wide flag before starting the thread, and the destructor releases it after the thread
 * has ended.
 */
#include "platform/sdl/SdlSignalWatcher.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/EndSignals.h"

namespace {

std::atomic<bool> g_watching{false};

}  // namespace

SdlSignalWatcher::SdlSignalWatcher(uint32_t eventType) : eventType_(eventType) {
    EndSignals::Install();
    const int signalFd = EndSignals::Descriptor();
    // The flag is claimed only when the descriptor is valid, so a failed start leaves it free.
    if (signalFd < 0 || g_watching.exchange(true)) return;  // no descriptor, or another watcher
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        g_watching = false;
        return;
    }
    stopReadFd_ = fds[0];
    stopWriteFd_ = fds[1];
    active_ = true;
    thread_ = std::thread(&SdlSignalWatcher::Watch, this, signalFd);
}

SdlSignalWatcher::~SdlSignalWatcher() {
    if (thread_.joinable()) {
        const unsigned char stop = 0;
        while (::write(stopWriteFd_, &stop, 1) < 0 && errno == EINTR) {
        }
        // The join comes before the closes because the thread still polls the pipe.
        thread_.join();
    }
    if (stopReadFd_ >= 0) ::close(stopReadFd_);
    if (stopWriteFd_ >= 0) ::close(stopWriteFd_);
    // A watcher that never became active must not release another one's claim.
    if (active_) g_watching = false;
}

void SdlSignalWatcher::Watch(int signalFd) {
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopReadFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stopping wins over a signal ready in the same round, which is then not taken.
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        if (const int signal = EndSignals::Take()) {
            SDL_Event event{};
            event.type = eventType_;
            event.user.code = signal;
            SDL_PushEvent(&event);
        }
    }
}

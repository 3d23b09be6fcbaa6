// A private Wayland compositor for tests: sway on its headless back end with the pixman
// renderer and no input devices, one 1024x768 output. sway refuses to run as root, so it
// runs as the unprivileged user nobody (setpriv), in a runtime folder of its own that
// only that user may enter; root, which the tests run as, still reaches its sockets.
// Stopped with the object.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

class SwayServer {
public:
    static constexpr uid_t kUser = 65534;  // nobody

    // Why sway cannot be run here, or "" when it can.
    static std::string Missing() {
        if (::access("/usr/bin/sway", X_OK) != 0) return "needs sway (Debian package sway)";
        if (::access("/usr/bin/setpriv", X_OK) != 0) return "needs setpriv (util-linux)";
        if (::geteuid() != 0) return "runs sway as another user, which needs root";
        return "";
    }

    SwayServer() {
        if (!Missing().empty() || folder_.Path().empty()) return;
        // The unprivileged user passes through the test's folder to its own.
        ::chmod(folder_.Path().c_str(), 0711);
        runtime_ = folder_.Path() + "/runtime";
        std::filesystem::create_directories(runtime_);
        if (::chown(runtime_.c_str(), kUser, kUser) != 0 || ::chmod(runtime_.c_str(), 0700) != 0) return;
        const std::string config = folder_.Write("config", "output HEADLESS-1 resolution 1024x768\n");
        ::chmod(config.c_str(), 0644);
        const std::string log = folder_.Path() + "/sway.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::clearenv();
            ::setenv("PATH", "/usr/bin:/bin", 1);
            ::setenv("HOME", runtime_.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            ::setenv("WLR_BACKENDS", "headless", 1);
            ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            ::setenv("WLR_RENDERER", "pixman", 1);
            if (std::FILE* file = std::freopen(log.c_str(), "w", stderr)) (void)file;
            ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/sway",
                    "-c", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once both its Wayland socket and its IPC socket are there.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && (socket_.empty() || ipc_.empty()) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(runtime_, error)) {
                const std::string name = entry.path().filename().string();
                if (!entry.is_socket()) continue;
                if (name.rfind("wayland-", 0) == 0) socket_ = entry.path().string();
                if (name.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path().string();
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        }
        if (socket_.empty() || ipc_.empty()) {
            socket_.clear();
            ipc_.clear();
        }
    }
    ~SwayServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // The full path of the Wayland socket (for $WAYLAND_DISPLAY); empty when sway did not
    // start.
    const std::string& Socket() const { return socket_; }
    // The IPC socket, for swaymsg -s.
    const std::string& Ipc() const { return ipc_; }
    std::string Log() const { return folder_.Path() + "/sway.log"; }

private:
    TempDir folder_;
    std::string runtime_;
    std::string socket_;
    std::string ipc_;
    pid_t pid_ = -1;
};

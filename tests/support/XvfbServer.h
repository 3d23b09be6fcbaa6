// A private virtual X server for tests that need a display: started with the given
// screen size on a free display number, which goes into $DISPLAY; stopped with the
// object. The previous $DISPLAY comes back afterwards.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    // `resetWhenLastClientLeaves`: the server's default, which resets it (its idle time
    // among all) each time its last client disconnects; else it never resets.
    explicit XvfbServer(const std::string& screen = "1024x768x24", bool resetWhenLastClientLeaves = false) {
        const char* previous = std::getenv("DISPLAY");
        if (previous) {
            previous_ = previous;
            hadPrevious_ = true;
        }
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     resetWhenLastClientLeaves ? static_cast<char*>(nullptr) : "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        // Xvfb writes the display number and a line end once it accepts clients.
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
            ::setenv("DISPLAY", display_.c_str(), 1);
        }
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (hadPrevious_) ::setenv("DISPLAY", previous_.c_str(), 1);
        else ::unsetenv("DISPLAY");
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N" once the server runs; empty when it could not be started.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Child processes started from this one and the signals that concern them: the end
// signals (SIGTERM, SIGINT, SIGHUP) are counted and, with SIGCHLD, make WakeFd()
// readable, so one wait covers an idle source, an end request and a child's end. The
// handlers only write a byte into a pipe. One object per process; its handlers are in
// place from construction to destruction, which puts the previous ones back. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ChildProcesses final {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;
    struct Ended {
        int32_t pid;
        int status;  // the exit status, or 128 + the signal that ended it
    };

    ChildProcesses();
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Whether the handlers are installed (false when another object holds them).
    bool Active() const { return active_; }
    // Readable after a signal; TakeSignals empties it.
    int WakeFd() const { return readFd_; }
    // Blocks until WakeFd() is readable.
    void WaitForSignal() const;

    // Starts `program` with `arguments` (after argv[0], which is `program`) in this
    // process's environment with `environment` set on top. The child's pid, or 0 when it
    // could not be started; `error` then says why.
    int32_t Start(const std::string& program, const std::vector<std::string>& arguments,
                  const Environment& environment, std::string* error);
    // Sends `signal` to child `pid` if it is one of ours and has not been collected.
    void Signal(int32_t pid, int signal);

    // Empties the wake pipe; the number of end signals (SIGTERM, SIGINT, SIGHUP) among
    // what it held.
    int TakeEndSignals();
    // Collects the children that have ended since the last call.
    std::vector<Ended> TakeEnded();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    bool active_ = false;
    std::vector<int32_t> children_;
};

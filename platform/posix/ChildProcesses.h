// Child processes started from this one: SIGCHLD makes WakeFd() readable, so that one
// wait covers an idle source, a child's end and (with EndSignals' descriptor) a request
// to end. The handler only writes a byte into a pipe. One object per process; its handler
// is in place from construction to destruction, which puts the previous one back. The
// children start with the default handling of the signals this process catches. Main
// thread.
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

    // Whether the handler is installed (false when another object holds it).
    bool Active() const { return active_; }
    // Readable after SIGCHLD; TakeEnded empties it.
    int WakeFd() const { return readFd_; }
    // Blocks until WakeFd() or `otherFd` (-1: none) is readable.
    void WaitFor(int otherFd) const;

    // Starts `program` with `arguments` (after argv[0], which is `program`) in this
    // process's environment with `environment` set on top. The child's pid, or 0 when it
    // could not be started; `error` then says why.
    int32_t Start(const std::string& program, const std::vector<std::string>& arguments,
                  const Environment& environment, std::string* error);
    // Sends `signal` to child `pid` if it is one of ours and has not been collected.
    void Signal(int32_t pid, int signal);

    // Empties the wake pipe and collects the children that have ended since the last
    // call.
    std::vector<Ended> TakeEnded();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    bool active_ = false;
    std::vector<int32_t> children_;
};

// The saver's start-up as the system sees it: a request to end (SIGTERM, SIGINT, SIGHUP)
// is taken from the first line of main on, before the program connects to anything, and
// ends it through the one shut-down with status 0 however early it comes; and where no
// session bus is named, no library launches one (no dbus-launch is run).
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/saver/IsolatedSaver.h"

namespace {

// Whether the process `pid` catches `signal` (its SigCgt mask in /proc).
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }
    return false;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SaverStartUpTest : public IsolatedSaverTest {
protected:
    void TearDown() override {
        if (tracer > 0) {
            ::kill(tracer, SIGKILL);
            ::waitpid(tracer, nullptr, 0);
        }
        IsolatedSaverTest::TearDown();
    }

    // Runs the saver with `arguments` under strace, tracing `calls` into the file
    // trace.txt, without a session bus address when `withoutSessionBus`. `pid` becomes
    // the saver's process once strace started it.
    void StartTraced(const std::vector<std::string>& arguments, const std::string& calls, bool withoutSessionBus) {
        const auto environment = Environment();
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        tracePath = home.Path() + "/trace.txt";
        tracer = ::fork();
        if (tracer == 0) {
            std::vector<std::string> traced{"-f", "-qq", "-o", tracePath, "-e", "trace=" + calls, "--",
                                            std::string(LUMO_BINARY_DIR) + "/lumo-brivane"};
            traced.insert(traced.end(), arguments.begin(), arguments.end());
            IsolatedEnvironment::Variables variables;
            for (const auto& variable : environment)
                if (!(withoutSessionBus && variable.first == "DBUS_SESSION_BUS_ADDRESS")) variables.push_back(variable);
            if (withoutSessionBus) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            // LeakSanitizer cannot work under ptrace: a sanitized saver is traced without it.
            if (const char* asan = std::getenv("ASAN_OPTIONS"); asan && *asan)
                ::setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
            IsolatedEnvironment::Exec(variables, "/usr/bin/strace", traced, home.Path() + "/stderr.txt");
        }
        // The saver is the child of strace that runs the program (strace also forks
        // short-lived probes of its own as it starts).
        const std::string program = std::string(LUMO_BINARY_DIR) + "/lumo-brivane";
        const std::string children = "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (pid <= 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream in(children);
            for (pid_t child = 0; pid <= 0 && in >> child;) {
                std::string command;
                std::getline(std::ifstream("/proc/" + std::to_string(child) + "/cmdline"), command, '\0');
                if (command == program) pid = child;
            }
            if (pid <= 0) std::this_thread::sleep_for(10ms);
        }
        ASSERT_GT(pid, 0) << "strace started no saver\n" << StandardError();
    }
    // The saver's exit status as strace passes it on; -1 when it did not end in time.
    int WaitForTracer(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (::waitpid(tracer, &status, WNOHANG) == tracer) {
                tracer = -1;
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

    pid_t tracer = -1;
    std::string tracePath;
};

TEST_F(SaverStartUpTest, TheEndSignalsAreCaughtBeforeTheFirstConnection) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace";
    // No scene script: the saver starts everything (window, drawing, camera, power
    // readings, music) and ends by itself.
    StartTraced({"s", "--data-dir", data.Path(), "--camera", "virtual"}, "rt_sigaction,connect", false);
    EXPECT_EQ(WaitForTracer(60s), 0) << StandardError();
    const std::vector<std::string> lines = Lines(ReadAll(tracePath));
    size_t handler = lines.size(), connection = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (handler == lines.size() && l.find("rt_sigaction(SIGTERM, {sa_handler=0x") != std::string::npos) handler = i;
        if (connection == lines.size() && l.find(" connect(") != std::string::npos) connection = i;
    }
    ASSERT_LT(connection, lines.size()) << "the saver connected to nothing?\n" << ReadAll(tracePath);
    ASSERT_LT(handler, lines.size()) << "no handler for SIGTERM\n" << ReadAll(tracePath);
    EXPECT_LT(handler, connection) << "first connection: " << lines[connection];
}

// GStreamer starts and the camera graph's plugins load on a thread of their own, beside
// the window and the drawing context: GStreamer's plugin registry and the virtual
// camera's source plugin are opened by another thread than the main one, and the camera
// still runs (its start waits for that thread).
TEST_F(SaverStartUpTest, GStreamerAndTheCameraPluginsStartOnAThreadOfTheirOwn) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace";
    StartTraced({"s", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"}, "openat", false);
    const pid_t main = pid;
    EXPECT_EQ(WaitForTracer(60s), 0) << StandardError();
    const std::vector<std::string> lines = Lines(ReadAll(tracePath));
    for (const char* file : {"/registry.x86_64.bin\"", "/libgstvideotestsrc.so\""}) {
        // Every look for it counts, found or not (a fresh cache has no registry yet).
        std::vector<pid_t> openers;
        for (const std::string& line : lines)
            if (line.find(file) != std::string::npos) openers.push_back(std::stoi(line));
        ASSERT_FALSE(openers.empty()) << file << " was not opened\n" << ReadAll(tracePath);
        for (pid_t opener : openers) EXPECT_NE(opener, main) << file;
    }
    // The virtual camera ran: no line says why a camera was not used.
    EXPECT_EQ(StandardError().find("camera"), std::string::npos) << StandardError();
}

struct EarlySignal {
    const char* name;
    int signal;
    int afterMs;  // after the start; 0: the moment the handler is in place
};

class SaverEarlySignalTest : public IsolatedSaverTest, public ::testing::WithParamInterface<EarlySignal> {};

TEST_P(SaverEarlySignalTest, EndsThroughTheShutDownWithStatusZero) {
    const auto started = std::chrono::steady_clock::now();
    Start({"s", "--data-dir", LUMO_SOURCE_DIR "/data", "--camera", "virtual", "--stats"});
    // Before its handler is in place the process is still in the dynamic loader, where
    // a signal ends it by default: the test waits for the handler rather than guessing
    // how long loading takes on a busy machine.
    const auto limit = started + 20s;
    while (!Catches(pid, GetParam().signal) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(Catches(pid, GetParam().signal)) << StandardError();
    std::this_thread::sleep_until(started + std::chrono::milliseconds(GetParam().afterMs));
    ::kill(pid, GetParam().signal);
    EXPECT_EQ(WaitForExit(60s), 0) << StandardError();
    // The frame statistics come after the message loop: the one shut-down ran.
    EXPECT_NE(StandardError().find("stats: frames="), std::string::npos) << StandardError();
}

INSTANTIATE_TEST_SUITE_P(Signals, SaverEarlySignalTest,
                         ::testing::Values(EarlySignal{"TermAtOnce", SIGTERM, 0}, EarlySignal{"Term100ms", SIGTERM, 100},
                                           EarlySignal{"Int200ms", SIGINT, 200}, EarlySignal{"Hup300ms", SIGHUP, 300},
                                           EarlySignal{"Term300ms", SIGTERM, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where no session bus is named, nothing may launch one: neither GLib nor libdbus (SDL's
// own use among them), in the saver or in the settings dialog.
TEST_F(SaverStartUpTest, WithoutASessionBusNoneIsLaunched) {
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool ends;  // ends by itself; else the test ends it with SIGTERM once it is up
    };
    const std::vector<Case> cases{
        {"saver", {"s", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"}, true},
        {"settings", {"c"}, false},
    };
    for (const Case& c : cases) {
        StartTraced(c.arguments, "execve,connect", true);
        if (!c.ends) {
            // The dialog is up once a window of the program is mapped.
            const auto end = std::chrono::steady_clock::now() + 30s;
            bool shown = false;
            while (!shown && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(100ms);
                Window root = 0, parent = 0;
                Window* children = nullptr;
                unsigned int count = 0;
                if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) continue;
                for (unsigned int i = 0; i < count; ++i) {
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                        shown = true;
                }
                if (children) XFree(children);
            }
            EXPECT_TRUE(shown) << c.what << "\n" << StandardError();
            ::kill(pid, SIGTERM);
        }
        const int status = WaitForTracer(60s);
        const std::string trace = ReadAll(tracePath);
        EXPECT_EQ(status, 0) << c.what << "\n" << StandardError() << "\n" << trace;
        EXPECT_EQ(trace.find("dbus-launch"), std::string::npos) << c.what << "\n" << trace;
        EXPECT_EQ(trace.find("/tmp/dbus-"), std::string::npos) << c.what << "\n" << trace;
        EXPECT_NE(trace.find(" connect("), std::string::npos) << c.what << ": nothing traced?\n" << trace;
    }
}

}  // namespace

// A PipeWire of the test's own: a `pipewire` daemon on a configuration written by the
// test, in a private runtime folder; a camera published into it by `gst-launch-1.0`
// (a live test picture through pipewiresink); and, when asked for, `wireplumber` as its
// session manager, on a private session bus with its ALSA, V4L2, libcamera and Bluetooth
// monitors off, so that it sees nothing of this machine. Without a session manager the
// camera is listed but no stream gets linked to it.
//
// GStreamer, in the test program and in every program it starts, loads only the plugins
// the camera graph and the publisher use, from a folder of links, with a registry of its
// own: no device provider of the machine runs and no real camera is looked at.
//
// Every daemon is stopped with the rig. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace PipeWireRig {

using namespace std::chrono_literals;
using Variables = std::vector<std::pair<std::string, std::string>>;

// The path of `program` on $PATH; empty when it is not there.
inline std::string FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (up to `limit`) until `condition` holds.
inline bool WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// The plugins the capture graph (with its conversions) and the publisher use.
inline const char* const kPlugins[] = {
    "libgstcoreelements.so", "libgstapp.so",    "libgstvideotestsrc.so", "libgstvideoconvertscale.so",
    "libgstvideoconvert.so", "libgstvideoscale.so", "libgstvideofilter.so", "libgstvideorate.so",
    "libgstvideocrop.so",    "libgstjpeg.so",   "libgstpipewire.so",
};

// The process-wide part, made once before GStreamer starts in this program: the runtime
// folder every PipeWire client of the program finds its daemon in, and GStreamer's plugin
// folder and registry.
class Process {
public:
    static const Process& Get() {
        static const Process process;
        return process;
    }
    const std::string& Runtime() const { return runtime_; }
    const std::string& Plugins() const { return plugins_; }
    const std::string& Root() const { return root_.Path(); }
    // Why PipeWire cannot be tried here; empty when it can.
    const std::string& Missing() const { return missing_; }

    // What a program started by the tests gets on top of its inherited environment.
    Variables GStreamerVariables(const std::string& registry) const {
        return {{"GST_PLUGIN_SYSTEM_PATH", plugins_}, {"GST_REGISTRY", registry}};
    }

private:
    Process() {
        runtime_ = root_.Path() + "/runtime";
        plugins_ = root_.Path() + "/gst-plugins";
        std::filesystem::create_directories(runtime_);
        ::chmod(runtime_.c_str(), 0700);
        std::filesystem::create_directories(plugins_);
        for (const char* plugin : kPlugins) {
            const std::string target = std::string(LUMO_GST_PLUGINS_DIR) + "/" + plugin;
            std::error_code ignored;
            if (std::filesystem::exists(target)) std::filesystem::create_symlink(target, plugins_ + "/" + plugin, ignored);
        }
        for (const char* program : {"pipewire", "wireplumber", "gst-launch-1.0", "dbus-daemon"})
            if (FindProgram(program).empty()) missing_ += std::string(missing_.empty() ? "" : ", ") + program;
        if (!std::filesystem::exists(std::string(LUMO_GST_PLUGINS_DIR) + "/libgstpipewire.so"))
            missing_ += std::string(missing_.empty() ? "" : ", ") + "GStreamer's PipeWire plugin";
        if (!missing_.empty()) missing_ += " not installed (scripts/install-deps installs them)";
        // Before any thread: GStreamer and PipeWire read these when they start.
        for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0",
                                 "GST_REGISTRY_1_0", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR"})
            ::unsetenv(name);
        ::setenv("GST_PLUGIN_SYSTEM_PATH", plugins_.c_str(), 1);
        ::setenv("GST_REGISTRY", (root_.Path() + "/registry.bin").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    TempDir root_;
    std::string runtime_;
    std::string plugins_;
    std::string missing_;
};

// The daemon's configuration: the native protocol, client nodes (the publisher's and the
// camera graph's streams), adapters, metadata, access (without it clients get no
// permissions, and wait for ever), links (the session manager makes them), and a dummy
// driver to pace the graph.
inline constexpr const char* kDaemonConfiguration = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-access }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
)";

// The session manager's configuration: no device monitor can load (no ALSA, Bluetooth,
// V4L2 or libcamera library is named), and the monitors are switched off besides.
inline constexpr const char* kSessionManagerConfiguration = R"(context.properties = {
    log.level = 2
    wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-session-manager }
]
wireplumber.components = [
    { name = libwireplumber-module-lua-scripting, type = module }
    { name = main.lua, type = config/lua }
    { name = policy.lua, type = config/lua }
]
)";
inline constexpr const char* kMonitorsOff =
    "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n";

// One program started by the rig, ended with it: SIGTERM, then SIGKILL when it lingers.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& arguments, const Variables& variables, const std::string& log) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // Ended with the test program, even when that is killed.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
            if (std::FILE* file = std::freopen(log.c_str(), "w", stderr)) (void)file;
            if (std::FILE* file = std::freopen("/dev/null", "w", stdout)) (void)file;
            std::vector<char*> argv;
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Child& operator=(Child&& other) noexcept {
        if (this != &other) {
            Stop();
            pid_ = std::exchange(other.pid_, -1);
        }
        return *this;
    }

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A PipeWire daemon in the program's runtime folder, with a camera published into it.
class Session {
public:
    Session() : runtime_(Process::Get().Runtime()) {}

    const std::string& Folder() const { return folder_.Path(); }

    // Starts the daemon; false (with the reason in Log()) when its socket did not appear.
    bool StartDaemon() {
        std::error_code ignored;
        std::filesystem::remove(runtime_ + "/pipewire-0", ignored);
        std::filesystem::remove(runtime_ + "/pipewire-0.lock", ignored);
        const std::string configuration = folder_.Write("pipewire.conf", kDaemonConfiguration);
        daemon_ = Child({"pipewire", "-c", configuration}, Private(), folder_.Path() + "/pipewire.log");
        return WaitUntil(30s, [&] { return std::filesystem::exists(runtime_ + "/pipewire-0") || !daemon_.Running(); }) &&
               daemon_.Running();
    }

    // Publishes a live 320 x 240 YUY2 camera at 15 frames per second named `name`.
    void Publish(const std::string& name) {
        Variables variables = Private();
        for (auto& v : Process::Get().GStreamerVariables(folder_.Path() + "/publisher-registry.bin"))
            variables.push_back(v);
        publisher_ = Child({"gst-launch-1.0", "videotestsrc", "is-live=true", "pattern=ball", "!",
                            "video/x-raw,format=YUY2,width=320,height=240,framerate=15/1", "!", "pipewiresink",
                            "mode=provide",
                            "stream-properties=\"props,media.class=Video/Source,node.description=\\\"" + name +
                                "\\\"\""},
                           variables, folder_.Path() + "/publisher.log");
    }

    // Starts the session manager on a private session bus; false when it ended at once.
    bool StartSessionManager() {
        if (!bus_) bus_ = std::make_unique<PrivateBus>();
        if (bus_->Address().empty()) return false;
        folder_.Write("config/wireplumber/wireplumber.conf", kSessionManagerConfiguration);
        folder_.Write("config/wireplumber/main.lua.d/60-lumo-tests.lua", kMonitorsOff);
        folder_.Write("config/wireplumber/bluetooth.lua.d/60-lumo-tests.lua", "bluez_monitor.enabled = false\n");
        Variables variables = Private();
        variables.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        sessionManager_ = Child({"wireplumber"}, variables, folder_.Path() + "/wireplumber.log");
        std::this_thread::sleep_for(200ms);
        return sessionManager_.Running();
    }
    void StopSessionManager() { sessionManager_.Stop(); }

    // The daemons' and the publisher's logs, for a failure's message.
    std::string Log() const {
        std::string text;
        for (const char* name : {"pipewire.log", "publisher.log", "wireplumber.log"}) {
            const std::string log = ReadFile(folder_.Path() + "/" + name);
            if (!log.empty()) text += std::string("--- ") + name + "\n" + log.substr(0, 4000);
        }
        return text;
    }

private:
    // The environment of the rig's programs: nothing of the user's folders or buses.
    Variables Private() const {
        const std::string& home = folder_.Path();
        return {{"XDG_RUNTIME_DIR", runtime_},
                {"HOME", home},
                {"XDG_CONFIG_HOME", home + "/config"},
                {"XDG_STATE_HOME", home + "/state"},
                {"XDG_DATA_HOME", home + "/data"},
                {"XDG_CACHE_HOME", home + "/cache"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
                {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }

    std::string runtime_;
    TempDir folder_;
    std::unique_ptr<PrivateBus> bus_;
    // Stopped in this order: the session manager, the publisher, the daemon.
    Child daemon_;
    Child publisher_;
    Child sessionManager_;
};

}  // namespace PipeWireRig

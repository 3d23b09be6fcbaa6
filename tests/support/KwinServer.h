// A private KWin for tests: kwin_wayland on its virtual back end (no real output, no
// input devices), one 1024x768 output, no Xwayland, in a runtime folder of the test's own
// and on the test's private session bus. The installed kwin_wayland carries a file
// capability (cap_sys_resource, for real-time scheduling) that a container without it
// refuses to execute; a copy without it (same name, which KWin goes by) runs instead.
// The windows it manages are listed by a KWin script (loaded over the session bus) into
// its log. Stopped with the object.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

class KwinServer {
public:
    static constexpr const char* kProgram = "/usr/bin/kwin_wayland";
    static constexpr const char* kSocketName = "wayland-kwin";

    // Why KWin cannot be run here, or "" when it can.
    static std::string Missing() {
        if (::access(kProgram, X_OK) != 0) return "needs kwin_wayland (Debian package kwin-wayland)";
        return "";
    }

    // `sessionBus`: the bus address KWin registers its services on (the test's own).
    explicit KwinServer(const std::string& sessionBus) : sessionBus_(sessionBus) {
        if (!Missing().empty() || folder_.Path().empty()) return;
        runtime_ = folder_.Path() + "/runtime";
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        const std::string program = folder_.Path() + "/bin/kwin_wayland";
        std::error_code error;
        std::filesystem::create_directories(folder_.Path() + "/bin");
        // A plain copy carries no file capability.
        if (!std::filesystem::copy_file(kProgram, program, error)) return;
        const std::string log = folder_.Path() + "/kwin.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::clearenv();
            ::setenv("PATH", "/usr/bin:/bin", 1);
            ::setenv("HOME", folder_.Path().c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (folder_.Path() + "/config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (folder_.Path() + "/data").c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (folder_.Path() + "/cache").c_str(), 1);
            ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
            ::setenv("KWIN_COMPOSE", "Q", 1);  // QPainter: no GPU needed
            ::setenv("QT_LOGGING_RULES", "kwin_scripting.debug=true", 1);  // the scripts' print()
            if (std::FILE* file = std::freopen(log.c_str(), "w", stderr)) (void)file;
            if (std::FILE* file = std::freopen("/dev/null", "w", stdout)) (void)file;
            ::execl(program.c_str(), "kwin_wayland", "--virtual", "--width", "1024", "--height", "768", "--socket",
                    kSocketName, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once its Wayland socket is there.
        const std::string socket = runtime_ + "/" + kSocketName;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            if (std::filesystem::is_socket(socket, error)) {
                socket_ = socket;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
        }
    }
    ~KwinServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    KwinServer(const KwinServer&) = delete;
    KwinServer& operator=(const KwinServer&) = delete;

    // The full path of the Wayland socket (for $WAYLAND_DISPLAY); empty when KWin did not
    // start.
    const std::string& Socket() const { return socket_; }
    std::string Log() const { return folder_.Path() + "/kwin.log"; }

    // The windows KWin manages now, one line each: "CAPTION fullscreen=true|false WxH".
    // Empty when there are none or the script did not run.
    std::vector<std::string> Windows() {
        const std::string tag = "lumo-windows-" + std::to_string(++listings_);
        const std::string script = folder_.Write(
            tag + ".js", "var list = workspace.clientList();\n"
                         "for (var i = 0; i < list.length; ++i)\n"
                         "    print('" + tag + ": ' + list[i].caption + ' fullscreen=' + list[i].fullScreen + ' ' +\n"
                         "          list[i].width + 'x' + list[i].height);\n"
                         "print('" + tag + " end');\n");
        const std::string call = "/usr/bin/gdbus call --address '" + sessionBus_ + "' --dest org.kde.KWin ";
        const std::string loaded =
            Output(call + "--object-path /Scripting --method org.kde.kwin.Scripting.loadScript '" + script + "' " +
                   tag);
        // "(ID,)"
        const size_t open = loaded.find('('), comma = loaded.find(',');
        if (open == std::string::npos || comma == std::string::npos || comma <= open + 1) return {};
        const std::string id = loaded.substr(open + 1, comma - open - 1);
        Output(call + "--object-path /" + id + " --method org.kde.kwin.Script.run");
        std::vector<std::string> windows;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (bool done = false; !done && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            windows.clear();
            std::ifstream in(Log());
            for (std::string line; std::getline(in, line);) {
                if (line.find(tag + " end") != std::string::npos) done = true;
                const size_t at = line.find(tag + ": ");
                if (at != std::string::npos) windows.push_back(line.substr(at + tag.size() + 2));
            }
        }
        Output(call + "--object-path /Scripting --method org.kde.kwin.Scripting.unloadScript " + tag);
        return windows;
    }

private:
    static std::string Output(const std::string& command) {
        std::string text;
        if (std::FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[1024];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
            ::pclose(out);
        }
        return text;
    }

    TempDir folder_;
    std::string sessionBus_;
    int listings_ = 0;
    std::string runtime_;
    std::string socket_;
    pid_t pid_ = -1;
};

// lumo-brivane: the screen saver. Settings with no argument or "c", preview with "p",
// the saver with "s".
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/DataDirectory.h"
#include "app/SaverApp.h"
#include "app/main/CommandLine.h"
#include "app/main/SaverRunModes.h"
#include "platform/dbus/LogindPowerSystem.h"
#include "platform/glib/KeyFileRegistry.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/SystemClock.h"
#include "scene/HostPath.h"
#include "scene/SceneEnvironment.h"

#ifndef LUMO_UNINSTALLED_DATA
#define LUMO_UNINSTALLED_DATA ""
#endif
#ifndef LUMO_UNINSTALLED_RESOURCES
#define LUMO_UNINSTALLED_RESOURCES ""
#endif

namespace {

constexpr const char* kUsage =
    "usage: lumo-brivane [c | p | s] [--data-dir DIR] [--camera NAME] [--window WxH] [--verbose]\n"
    "  no argument or c: settings   p: preview (shows nothing)   s: the screen saver\n"
    "  --camera NAME   the camera to show, by its exact name (default: the LUMO desk camera);\n"
    "                  \"any\" takes the first camera found, \"virtual\" a moving test picture.\n"
    "                  --verbose lists the names of the cameras found when none matched.\n";

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

// The folder that holds share/locale and share/icons: the installed program's prefix
// when its translation is there, else the build tree's resources.
std::string ResourceRoot(const std::string& executable) {
    const std::filesystem::path prefix = std::filesystem::path(executable).parent_path().parent_path() / "share";
    std::error_code ec;
    if (!executable.empty() && std::filesystem::exists(prefix / "locale/ja/LC_MESSAGES/lumo-brivane.mo", ec))
        return prefix.string();
    return LUMO_UNINSTALLED_RESOURCES;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine cl = ParseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "lumo-brivane: %s\n%s", cl.error.c_str(), kUsage);
        return 2;
    }
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("lumo-brivane %s\n", LUMO_VERSION);
        return 0;
    }
    DataDirectorySources sources;
    sources.commandLine = cl.dataDir;
    sources.executablePath = ExecutablePath();
    sources.uninstalledDataDir = LUMO_UNINSTALLED_DATA;
    sources.getenv = [](const char* name) -> const char* { return std::getenv(name); };
    const std::string dataDir = FindDataDirectory(sources);
    if (cl.verbose) std::fprintf(stderr, "lumo-brivane: data directory: %s\n", dataDir.empty() ? "(none)" : dataDir.c_str());

    const HostPath paths(dataDir);
    SceneEnvironment environment;
    environment.paths = &paths;
    environment.randomSeed = [] { return static_cast<unsigned int>(SystemClock().CalendarSeconds()); };
    if (cl.verbose)
        environment.report = [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: %s\n", line.c_str()); };

    KeyFileRegistry registry(KeyFileRegistry::DefaultConfigHome());
    FlockInstanceLock lock;
    LogindPowerSystem power;
    SaverRunModes::Options options;
    options.windowWidth = cl.windowWidth;
    options.windowHeight = cl.windowHeight;
    options.verbose = cl.verbose;
    options.camera = cl.camera;
    options.registry = &registry;
    const std::string resources = ResourceRoot(sources.executablePath);
    options.localeDir = resources + "/locale";
    options.iconPath = resources + "/icons/hicolor/128x128/apps/lumo-brivane.png";
    SaverRunModes modes(options, environment);
    SaverApp app(lock, power, modes);
    const int code = app.Run(cl.arguments);
    if (app.LastMode() == SaverApp::Mode::Settings && modes.SettingsFailed()) return 1;
    if (app.LastMode() == SaverApp::Mode::Unknown)
        std::fprintf(stderr, "lumo-brivane: unknown mode \"%s\"\n%s", cl.arguments[0].c_str(), kUsage);
    if (cl.verbose && app.LastMode() == SaverApp::Mode::AlreadyRunning)
        std::fprintf(stderr, "lumo-brivane: another copy is running\n");
    if (cl.verbose && app.LastMode() == SaverApp::Mode::Saver && !app.saverWindow)
        std::fprintf(stderr, "lumo-brivane: the saver could not start\n");
    return code;
}

// lumo-brivane: the screen saver. Settings with no argument or "c", preview with "p",
// the saver with "s"; as an xscreensaver hack (-root, -window-id, $XSCREENSAVER_WINDOW)
// the saver drawn into the daemon's window.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/DataDirectory.h"
#include "app/SaverApp.h"
#include "app/main/CameraListing.h"
#include "app/main/CommandLine.h"
#include "app/main/IdleWatcherMode.h"
#include "app/main/SaverRunModes.h"
#include "app/main/SettingsDialogLoader.h"
#include "platform/dbus/LogindPowerSystem.h"
#include "platform/dbus/SessionBusAddress.h"
#include "platform/glib/KeyFileRegistry.h"
#include "platform/posix/EndSignals.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/LargeBlockReuse.h"
#include "platform/posix/SystemClock.h"
#include "platform/x11/X11HackWindow.h"
#include "scene/HostPath.h"
#include "scene/SceneEnvironment.h"

#ifndef LUMO_UNINSTALLED_DATA
#define LUMO_UNINSTALLED_DATA ""
#endif
#ifndef LUMO_UNINSTALLED_RESOURCES
#define LUMO_UNINSTALLED_RESOURCES ""
#endif
// The build folder of the program, which holds the settings-dialog module beside it.
#ifndef LUMO_UNINSTALLED_PROGRAM_DIR
#define LUMO_UNINSTALLED_PROGRAM_DIR ""
#endif
// The settings-dialog module's folder relative to the installed program's folder.
#ifndef LUMO_SETTINGS_MODULE_DIR
#define LUMO_SETTINGS_MODULE_DIR "../lib/lumo-brivane"
#endif

namespace {

constexpr const char* kUsage =
    "usage: lumo-brivane [c | p | s] [--data-dir DIR] [--camera NAME] [--window WxH] [--verbose] [--stats]\n"
    "       lumo-brivane --on-idle [SECONDS] [options for the saver]\n"
    "  no argument or c: settings   p: preview (shows nothing)   s: the screen saver\n"
    "  --camera NAME   the camera to show, by its exact name (default: the LUMO desk camera);\n"
    "                  \"any\" the first colour camera that runs, \"virtual\" a moving test picture,\n"
    "                  \"none\" no camera at all. --verbose says why a camera was not used.\n"
    "  --list-cameras  every camera found, in the order \"any\" tries them, with its mode and controls\n"
    "  --stats         at exit, one line: frames, frame rate, intervals, late frames, CPU per frame\n"
    "  --on-idle [SECONDS]  stay running and start the saver, one copy per monitor, whenever the\n"
    "                  session has been idle SECONDS (default: 10 s before GNOME or KDE blanks,\n"
    "                  else the desktop's idle delay, else 600)\n"
    "  --monitor N     cover monitor N only (0-based), as one of the copies --on-idle starts\n"
    "  --show-for SECONDS  end the show after that long and hand the screen back to the desktop's\n"
    "                  blank and lock (default: the watcher's delay for its shows; 0 = until you return)\n"
    "  --lock, --no-lock  lock the session when the show ends, always or never (default: when the\n"
    "                  desktop would have locked by then)\n"
    "xscreensaver hack options (each means the screen saver):\n"
    "  -root           draw into the root window (the daemon's virtual root)\n"
    "  -window-id ID   draw into the window ID (0x... or decimal), as a preview\n"
    "  -window         a normal window, 1024x768 unless --window gives a size\n"
    "  -fps            the frame statistics at exit\n"
    "  $XSCREENSAVER_WINDOW  draw into that window, as the daemon asks\n";

// Takes the single-instance lock under its name followed by a suffix: a hack holds one
// per window, so every screen gets its copy. With `verbose` it says why a lock that
// nobody else holds could not be taken (the saver then runs without it).
class SuffixedInstanceLock final : public InstanceLock {
public:
    SuffixedInstanceLock(FlockInstanceLock& lock, std::string suffix, bool verbose)
        : lock_(lock), suffix_(std::move(suffix)), verbose_(verbose) {}
    bool Acquire(const std::string& name) override {
        const bool acquired = lock_.Acquire(name + suffix_);
        if (verbose_ && !lock_.Problem().empty())
            std::fprintf(stderr, "lumo-brivane: runs without its single-instance lock: %s\n", lock_.Problem().c_str());
        return acquired;
    }

private:
    FlockInstanceLock& lock_;
    std::string suffix_;
    bool verbose_;
};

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
    // First, before any library starts: a request to end is held for the one shut-down,
    // and no library may launch a session bus of its own.
    EndSignals::Install();
    SessionBusAddress::KeepFromAutolaunch();
    ReuseLargeBlocks();
    CommandLine cl = ParseCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (!cl.error.empty()) {
        // A daemon's log gets one line; a user at a terminal also the usage.
        std::fprintf(stderr, "lumo-brivane: %s\n%s", cl.error.c_str(), cl.hack ? "" : kUsage);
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
    if (cl.listCameras) return ListCameras(GstCaptureOptions{}, stdout);
    if (cl.onIdle) return RunIdleWatcher(cl);
    // The daemon's window, found and checked before anything starts. Without a display the
    // saver ends as it does anywhere without one.
    if (cl.hackRoot && cl.hackWindow == 0) cl.hackWindow = X11HackWindow::Root();
    if (cl.hackWindow != 0 && X11HackWindow::Inspect(cl.hackWindow) == X11HackWindow::Check::NoSuchWindow) {
        std::fprintf(stderr, "lumo-brivane: no window 0x%lx on the display\n", cl.hackWindow);
        return 2;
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
    environment.prefetchPictures = true;
    environment.randomSeed = [] { return static_cast<unsigned int>(SystemClock().CalendarSeconds()); };
    if (cl.verbose)
        environment.report = [](const std::string& line) { std::fprintf(stderr, "lumo-brivane: %s\n", line.c_str()); };

    KeyFileRegistry registry(KeyFileRegistry::DefaultConfigHome());
    FlockInstanceLock flock;
    char windowSuffix[32] = "";
    if (cl.hackWindow != 0) std::snprintf(windowSuffix, sizeof windowSuffix, " 0x%lx", cl.hackWindow);
    // The idle watcher's copies take the lock per monitor, as hacks per window.
    else if (cl.monitor >= 0) std::snprintf(windowSuffix, sizeof windowSuffix, " monitor %d", cl.monitor);
    SuffixedInstanceLock lock(flock, windowSuffix, cl.verbose);
    LogindPowerSystem power;
    SaverRunModes::Options options;
    options.windowWidth = cl.windowWidth;
    options.windowHeight = cl.windowHeight;
    options.verbose = cl.verbose;
    options.hackWindow = cl.hackWindow;
    options.shareDevices = (cl.hack && (cl.hackWindow != 0 || cl.hackOwnWindow)) || cl.monitor >= 0;
    options.monitor = cl.monitor;
    // A preview in the daemon's settings and a trying-out window never put the machine
    // to sleep.
    options.powerTimer = !cl.hackWindowGiven && !cl.hackOwnWindow;
    options.camera = cl.camera;
    options.stats = cl.stats;
    // A show started otherwise than by the idle watcher lasts until the person returns
    // unless --show-for says otherwise. A hack's end is its daemon's, and a trying-out
    // window locks only when asked to.
    options.showSeconds = DesktopRules::ShowSeconds(cl.showFor, 0);
    options.lock = cl.hack ? LockChoice::Never
                 : cl.windowWidth > 0 && cl.lock == LockChoice::AsDesktop ? LockChoice::Never
                                                                          : cl.lock;
    options.registry = &registry;
    const std::string resources = ResourceRoot(sources.executablePath);
    options.localeDir = resources + "/locale";
    options.iconPath = resources + "/icons/hicolor/128x128/apps/lumo-brivane.png";
    options.settingsModule = SettingsDialogLoader::ModulePath(sources.executablePath, LUMO_UNINSTALLED_PROGRAM_DIR,
                                                              LUMO_SETTINGS_MODULE_DIR);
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

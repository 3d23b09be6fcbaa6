// The saver's command line: "--" options and the xscreensaver hack options wherever
// they stand, the rest in order. A hack option means saver mode: "s" goes in front of
// the remaining arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/DesktopRules.h"

struct CommandLine {
    std::string dataDir;
    std::string camera;
    int windowWidth = 0;   // --window WxH; 0 = full screen
    int windowHeight = 0;
    bool verbose = false;
    bool stats = false;
    // Hack mode: -root, -window-id ID or $XSCREENSAVER_WINDOW draw into a window the
    // daemon owns; -window opens a trying-out window. `hackWindow` is the window's id
    // (0 for -root, which is found on the display).
    bool hack = false;
    bool hackRoot = false;
    unsigned long hackWindow = 0;
    bool hackWindowGiven = false;  // -window-id: the daemon's settings show a preview
    bool hackOwnWindow = false;    // -window
    bool listCameras = false;  // --list-cameras
    // --on-idle [SECONDS]: the idle watcher; 0 seconds: the desktop's idle delay.
    bool onIdle = false;
    int onIdleSeconds = 0;
    // With --on-idle: the other options as given, in order, for the saver it starts.
    std::vector<std::string> saverOptions;
    // --show-for SECONDS: the show ends after that long and the screen goes back to the
    // desktop (0: until the person ends it); nullopt when not given.
    std::optional<int> showFor;
    // --lock / --no-lock: the show's end locks the session always or never.
    LockChoice lock = LockChoice::AsDesktop;
    // --monitor N: one of several copies, covering monitor N (0-based); -1: the screen.
    int monitor = -1;
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments;  // what remains; arguments[0] is "argument 1"
    std::string error;                   // non-empty when the options are unusable
};

// `xscreensaverWindow` is the value of $XSCREENSAVER_WINDOW, or null when it is not set.
CommandLine ParseCommandLine(int argc, char** argv, const char* xscreensaverWindow = nullptr);

// A window id in hexadecimal ("0x" first) or decimal; 0 when it is no usable number.
unsigned long ParseWindowId(const std::string& text);

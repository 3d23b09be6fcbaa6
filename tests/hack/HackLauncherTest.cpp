// The hack under the launchers that start it: xscreensaver's daemon (whose timeout and
// running saver the power readings take) or another one such as xss-lock with
// xsecurelock (where the X server's own screen saver tells); and a locker that takes
// its window away while the show draws, then ends the hack.
#include <X11/Xatom.h>

#include "tests/hack/HackSaver.h"
#include "tests/power/PowerServiceMock.h"

namespace {

const PowerServiceMock::Service kLogind{
    "org.freedesktop.login1", "/org/freedesktop/login1",
    R"xml(<node><interface name="org.freedesktop.login1.Manager">
         <property name="IdleAction" type="s" access="read"/>
         <property name="IdleActionUSec" type="t" access="read"/>
         <method name="ListInhibitors"><arg name="inhibitors" type="a(ssssuu)" direction="out"/></method>
         <method name="CanSuspend"><arg name="result" type="s" direction="out"/></method>
         <method name="Suspend"><arg name="interactive" type="b" direction="in"/></method>
       </interface></node>)xml"};
const PowerServiceMock::Service kUPower{
    "org.freedesktop.UPower", "/org/freedesktop/UPower",
    R"xml(<node><interface name="org.freedesktop.UPower">
         <property name="OnBattery" type="b" access="read"/>
       </interface></node>)xml"};

// The line with which --verbose tells the armed power timer, or "" until it came.
std::string PowerTimerLine(const std::string& errors) {
    const size_t at = errors.find("power timer: ");
    if (at == std::string::npos) return "";
    const size_t end = errors.find('\n', at);
    return end == std::string::npos ? "" : errors.substr(at, end - at);
}

struct Launcher {
    const char* name;
    bool xscreensaverDaemon;  // a window carrying _SCREENSAVER_VERSION exists
    const char* powerTimer;   // the line --verbose gives
};

class HackPowerTest : public HackSaverTest, public ::testing::WithParamInterface<Launcher> {};

// On mains, suspend after 1200 s idle; xscreensaver's file says 7 minutes. Started by
// the daemon, the screen saver has run those 7 minutes: 780 s are left. Started by
// another launcher with the X server's saver off, the whole idle time is.
TEST_P(HackPowerTest, TheDelayArmedFollowsTheLauncher) {
    systemBus = bus.Address();
    PowerServiceMock services(bus.Address(), {kLogind, kUPower});
    ASSERT_TRUE(services.Ready());
    services.SetProperty("OnBattery", g_variant_new_boolean(FALSE));
    services.SetProperty("IdleAction", g_variant_new_string("suspend"));
    services.SetProperty("IdleActionUSec", g_variant_new_uint64(1200000000ull));
    services.SetReply("ListInhibitors", g_variant_new("(a(ssssuu))", nullptr));
    services.SetReply("CanSuspend", g_variant_new("(s)", "yes"));
    home.Write("home/.xscreensaver", "mode:\trandom\ntimeout:\t0:07:00\ncycle:\t0:10:00\n");
    if (GetParam().xscreensaverDaemon) {
        // As the daemon keeps one: an unmapped child of the root window with its version.
        const Window daemon = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", False);
        const char* text = "6.06";
        XChangeProperty(display, daemon, version, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), 4);
        XSync(display, False);
    }
    const Window window = MakeWindow(0, 0, 1024, 768);
    const size_t copy = Start({"--data-dir", data.Path(), "--camera", "virtual", "--verbose"}, Hex(window),
                              {{"HOME", home.Path() + "/home"}});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (PowerTimerLine(StandardError(copy)).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(PowerTimerLine(StandardError(copy)), GetParam().powerTimer) << StandardError(copy);
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 10s), 0) << StandardError(copy);
    EXPECT_EQ(services.Calls("Suspend"), 0);
}

INSTANTIATE_TEST_SUITE_P(Launchers, HackPowerTest,
                         ::testing::Values(Launcher{"Xscreensaver", true, "power timer: suspend in 780000 ms"},
                                           Launcher{"AnotherLauncher", false, "power timer: suspend in 1200000 ms"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A locker runs the hack in a window it made and names in $XSCREENSAVER_WINDOW; at
// unlock it sends SIGTERM and dies at once, which destroys the window, so the window may
// be gone before the signal is handled. Either way the hack ends through its one
// shut-down: camera pipeline stopped, frame statistics given, status 0.
TEST_F(HackSaverTest, AWindowTakenAwayEndsTheHackThroughItsShutDown) {
    for (const bool signalled : {true, false}) {
        const Window window = MakeWindow(0, 0, 640, 480);
        const size_t copy = Start({"--data-dir", data.Path(), "--camera", "virtual", "--stats"}, Hex(window),
                                  {{"GST_DEBUG", "GST_STATES:4"}, {"GST_DEBUG_NO_COLOR", "1"}});
        ASSERT_FALSE(WaitForPicture(window, 0, 0, 640, 480, 15s).empty()) << StandardError(copy);
        XDestroyWindow(display, window);
        XSync(display, False);
        if (signalled) Terminate(copy);
        EXPECT_EQ(WaitForExit(copy, 30s), 0) << (signalled ? "signalled" : "not signalled") << "\n"
                                             << StandardError(copy);
        const std::string errors = StandardError(copy);
        EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
        EXPECT_NE(errors.find("stats: frames="), std::string::npos) << errors;
        // The capture pipeline (the music's is a playbin) was stopped.
        bool stopped = false;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            stopped = stopped || (line.find("<pipeline") != std::string::npos &&
                                  line.find("completed state change to NULL") != std::string::npos);
        EXPECT_TRUE(stopped) << "the camera pipeline was not stopped";
    }
}

}  // namespace

// The saver executable's run modes, as the screen-saver machinery starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/FlockInstanceLock.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

namespace {

using Result = CommandResult;

// Runs lumo-brivane with `arguments` and a private runtime folder; its standard error.
Result RunSaver(const std::string& runtimeDir, const std::string& arguments) {
    // The order of the redirections matters: standard error goes to the captured output first, and
    // only then is standard output dropped. `timeout` ends a run that hangs after 20 s with status
    // 124, which no test here accepts.
    return RunShellCommand("XDG_RUNTIME_DIR='" + runtimeDir + "' timeout 20 " + LUMO_BINARY_DIR + "/lumo-brivane " + arguments +
               " 2>&1 >/dev/null");
}

TEST(RunModesExeTest, PreviewEndsAtOnceAndSilently) {
    TempDir runtime;
    // Slash and dash, either letter case, and with or without the window number a host may pass.
    for (const char* mode : {"/p", "/P 1234", "-p"}) {
        const Result r = RunSaver(runtime.Path(), mode);
        EXPECT_EQ(r.status, 0) << mode;
        EXPECT_EQ(r.errors, "") << mode;
    }
}

TEST(RunModesExeTest, UnknownModeEndsWithAOneLineReason) {
    TempDir runtime;
    const Result r = RunSaver(runtime.Path(), "/a");
    // An unknown mode is not a failure: it gives its reason and exits 0, unlike the unusable
    // options below, which exit 2.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.errors.find("unknown mode \"/a\""), std::string::npos) << r.errors;
}

TEST(RunModesExeTest, UnusableOptionsExitWithStatusTwo) {
    TempDir runtime;
    EXPECT_EQ(RunSaver(runtime.Path(), "s --window 12").status, 2);
    EXPECT_EQ(RunSaver(runtime.Path(), "--frobnicate").status, 2);
    // An option that needs a value, given none.
    EXPECT_EQ(RunSaver(runtime.Path(), "--data-dir").status, 2);
    // The show time and the lock: whole seconds, one lock choice, none for a hack.
    for (const char* bad : {"s --show-for", "s --show-for -5", "s --show-for 5s", "s --show-for 9999999999",
                            "s --lock --no-lock", "--on-idle --no-lock --lock", "-root --show-for 10", "-window --lock"}) {
        // Covers a value that is absent, negative, followed by a letter or too large for 32 bits
        // (9999999999), then both lock choices in either order, then options that a hack may not
        // take.
        const Result r = RunSaver(runtime.Path(), bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.errors.find("lumo-brivane: "), std::string::npos) << bad << ": " << r.errors;
    }
}

TEST(RunModesExeTest, SecondCopyEndsWhileTheFirstHoldsTheLock) {
    TempDir runtime;
    // The child reports through this pipe once it has tried for the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The same runtime folder as the saver run below, so both compete for one lock.
        FlockInstanceLock lock(runtime.Path());
        // The name has to match the one the executable locks, or the two would never meet.
        const char ok = lock.Acquire("LUMO Brivane Screen Saver") ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has answered; without it the saver could start before the lock is
    // held.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    // Settings mode would open a dialog; the second copy must end before looking.
    const Result r = RunSaver(runtime.Path(), "--verbose");
    // Giving way to a running copy counts as a normal end.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.errors.find("another copy is running"), std::string::npos) << r.errors;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The holder has been killed and reaped, so the kernel has dropped its flock. A lock file left
    // in the folder must not pass for a running copy.
    const Result after = RunSaver(runtime.Path(), "/p --verbose");
    EXPECT_EQ(after.errors.find("another copy is running"), std::string::npos) << after.errors;
}

}  // namespace

namespace {

// Runs lumo-brivane with `arguments` and no display, in an environment of its own:
// temporary folders, settings in memory, no buses. Standard output and error together.
Result RunWithoutDisplay(const TempDir& home, const std::string& arguments) {
    // $XSCREENSAVER_WINDOW is removed so that a value from the surrounding session cannot
    // influence the mode. Both streams are captured, so the line counts in the tests below cover
    // everything printed.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XSCREENSAVER_WINDOW "
                                "XDG_RUNTIME_DIR='" + home.Path() + "' XDG_CONFIG_HOME='" + home.Path() +
                                "/config' GSETTINGS_BACKEND=memory DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent LUMO_BRIVANE_AUDIO_SINK=fakesink "
                                "timeout 20 " LUMO_BINARY_DIR "/lumo-brivane " + arguments + " 2>&1";
    return RunShellCommand(command);
}

}  // namespace

TEST(RunModesExeTest, HelpListsTheHackOptions) {
    TempDir home;
    const Result r = RunWithoutDisplay(home, "--help");
    EXPECT_EQ(r.status, 0);
    // "-window " ends in a space so that "-window-id" alone does not satisfy it.
    for (const char* option : {"-root", "-window-id ID", "-window ", "-fps", "$XSCREENSAVER_WINDOW"})
        EXPECT_NE(r.errors.find(option), std::string::npos) << option << "\n" << r.errors;
}

TEST(RunModesExeTest, EveryHackOptionMeansSaverModeWhereverItStands) {
    TempDir home;
    // The hack option stands first, last and beside other modes: with "c" it must win over
    // settings, with "/p" over preview.
    for (const char* arguments : {"-root --verbose", "--verbose -window", "-fps --verbose", "c -fps --verbose",
                                  "--verbose /p -root"}) {
        const Result r = RunWithoutDisplay(home, arguments);
        // Without a display each mode fails in its own words, so the message shows which mode was
        // chosen.
        EXPECT_NE(r.errors.find("the saver could not start"), std::string::npos) << arguments << "\n" << r.errors;
        EXPECT_EQ(r.errors.find("cannot show the settings"), std::string::npos) << arguments << "\n" << r.errors;
    }
}

TEST(RunModesExeTest, AnUnusableWindowIdEndsWithStatusTwoAndOneLine) {
    TempDir home;
    // Not a number, zero, negative, no value at all, and a hexadecimal number with a stray
    // character after it.
    for (const char* arguments : {"-window-id nowindow", "-window-id 0", "-window-id -5", "--verbose -window-id",
                                  "-window-id 0x1x"}) {
        const Result r = RunWithoutDisplay(home, arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        // Exactly one newline in both streams together, so --verbose must add nothing before the
        // option is refused.
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << arguments << "\n" << r.errors;
        // rfind from position 0 finds the text only at the very start.
        EXPECT_EQ(r.errors.rfind("lumo-brivane: -window-id", 0), 0u) << arguments << "\n" << r.errors;
    }
}

TEST(RunModesExeTest, SettingsWithoutADisplayEndWithAOneLineReasonAndStatusOne) {
    TempDir home;
    // No argument at all means settings too, as do both spellings of the mode.
    for (const char* mode : {"", "c", "/C"}) {
        const Result r = RunWithoutDisplay(home, mode);
        // Status 1 is for a dialog that cannot be shown; 2 is kept for unusable options.
        EXPECT_EQ(r.status, 1) << mode << ": " << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_EQ(r.errors.rfind("lumo-brivane: cannot show the settings", 0), 0u) << r.errors;
    }
}

namespace {

// --list-cameras lists what the capture system finds and exits 0; here
// GStreamer has no plugin at all (a registry and plugin path of the test's
// own), so it finds nothing of this machine's.
Result ListCamerasWithoutPlugins(const TempDir &runtime,
                                 const TempDir &plugins) {
  // Here standard error is dropped and standard output kept, so the result's `errors` holds the
  // listing itself. The registry needs its own file as well: a cached one could still name the
  // plugins installed on this machine.
  return RunShellCommand("XDG_RUNTIME_DIR='" + runtime.Path() +
             "' GST_PLUGIN_SYSTEM_PATH_1_0='" + plugins.Path() +
             "' GST_PLUGIN_SYSTEM_PATH='" + plugins.Path() +
             "' GST_PLUGIN_PATH_1_0= GST_PLUGIN_PATH= " + "GST_REGISTRY_1_0='" +
             runtime.Path() + "/registry.bin' GST_REGISTRY='" + runtime.Path() +
             "/registry.bin' timeout 20 " + LUMO_BINARY_DIR +
             "/lumo-brivane --list-cameras 2>/dev/null");
}

TEST(RunModesExeTest, ListCamerasWithNoCameraSaysSoAndExitsZero) {
  TempDir runtime;
  TempDir plugins;
  const Result r = ListCamerasWithoutPlugins(runtime, plugins);
  EXPECT_EQ(r.status, 0);
  // Compared whole, so the listing must be this one line and nothing else.
  EXPECT_EQ(r.errors, "no camera found\n");
}

} // namespace

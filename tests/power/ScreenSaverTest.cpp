// The screen-saver timeout and whether a screen saver runs: xscreensaver's settings file
// in hack mode, else GNOME's idle-delay, else the X server's own screen saver.
#include "platform/x11/ScreenSaverConfig.h"
#include "tests/power/PowerFixture.h"
#include "tests/support/XvfbServer.h"

// After GoogleTest, whose names Xlib's macros would otherwise replace.
#include <X11/Xlib.h>

namespace {

constexpr int32_t kUntouched = -12345;

// GLib makes the process's default ("installed") schema source once, from
// $GSETTINGS_SCHEMA_DIR among others: it is pointed, before any test, at a folder of
// this program's own holding the session schema, so that the installed schemas are
// this test's and not the machine's.
class InstalledSchemas : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
        folder_->Write("test.gschema.xml", std::string("<schemalist>") + kSessionSchemaXml + "</schemalist>");
        const std::string command = "glib-compile-schemas --strict '" + folder_->Path() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ::setenv("GSETTINGS_SCHEMA_DIR", folder_->Path().c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TempDir> folder_;
};

[[maybe_unused]] ::testing::Environment* const kInstalledSchemas =
    ::testing::AddGlobalTestEnvironment(new InstalledSchemas);

class ScreenSaverTest : public PowerFixture {
protected:
    // The timeout read, or kUntouched when the reading failed and left it alone.
    int32_t Timeout() {
        int32_t seconds = kUntouched;
        const BOOL ok = LinuxPowerReadings(options).GetScreenSaveTimeout(&seconds);
        EXPECT_EQ(ok != FALSE, seconds != kUntouched);
        return seconds;
    }
    int32_t Running() {
        int32_t running = kUntouched;
        const BOOL ok = LinuxPowerReadings(options).GetScreenSaverRunning(&running);
        EXPECT_EQ(ok != FALSE, running != kUntouched);
        return running;
    }
    // Sets the X server's screen-saver timeout, as `xset s` does.
    static void SetServerTimeout(int seconds) {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XSetScreenSaver(display, seconds, 0, DontPreferBlanking, AllowExposures);
        XCloseDisplay(display);
    }
};

TEST_F(ScreenSaverTest, HackModeTakesTheTimeoutOfXscreensaversFile) {
    options.hackMode = true;
    // A GNOME idle delay and an X server timeout are there, and not asked.
    options.gsettingsSchemaDir = Schemas("session", kSessionSchemaXml);
    struct Case {
        const char* text;
        int32_t expected;
    };
    const std::vector<Case> cases{
        {"timeout:\t\t0:20:00\n", 1200},
        {"# written by xscreensaver-settings\nmode:\t\trandom\ntimeout:\t15\n", 900},
        {"timeout:   1:30\n", 90},
        {"lock:\t\tFalse\ntimeout:\t2:00:00\nlockTimeout:\t0:00:00\ncycle:\t0:10:00\n", 7200},
        // A line that continues the one before is part of its value.
        {"timeout:\t0:05:00\nprograms:\t\t\t\\\n\t\t\ttimeout: 9 \\n\\\n  last-hack \\n\\\n\n", 300},
        {"timeout:\t0:01:00\ntimeout:\t0:02:00\n", 120},
        {"timeout:\tsoon\n", ScreenSaverConfig::kDefaultTimeoutSeconds},
        {"timeout:\t0:75:00\n", ScreenSaverConfig::kDefaultTimeoutSeconds},
        {"#timeout:\t0:01:00\n!timeout: 0:01:00\n", ScreenSaverConfig::kDefaultTimeoutSeconds},
        {"", ScreenSaverConfig::kDefaultTimeoutSeconds},
    };
    for (const Case& c : cases) {
        temp.Write("HOME/.xscreensaver", c.text);
        EXPECT_EQ(Timeout(), c.expected) << c.text;
    }
}

TEST_F(ScreenSaverTest, HackModeFindsTheFileInTheHomeFolderOrTakesTheDefault) {
    options.hackMode = true;
    options.xscreensaverConfig.clear();
    EXPECT_EQ(Timeout(), ScreenSaverConfig::kDefaultTimeoutSeconds);
    EXPECT_TRUE(Reported("xscreensaver's default"));
    temp.Write("HOME/.xscreensaver", "timeout:\t0:03:00\n");
    EXPECT_EQ(Timeout(), 180);
    EXPECT_TRUE(Reported("180 s from " + temp.Path() + "/HOME/.xscreensaver"));
}

TEST_F(ScreenSaverTest, HackModeIsARunningScreenSaver) {
    options.hackMode = true;
    EXPECT_EQ(Running(), 1);
}

TEST_F(ScreenSaverTest, GnomeIdleDelayComesBeforeTheXServer) {
    XvfbServer x;
    ASSERT_FALSE(x.Display().empty());
    SetServerTimeout(120);
    options.gsettingsSchemaDir = Schemas("session", kSessionSchemaXml);
    GSettings* session = Settings(options.gsettingsSchemaDir, "org.gnome.desktop.session");
    ASSERT_NE(session, nullptr);
    for (uint32_t delay : {300u, 0u, 3600u}) {
        ASSERT_TRUE(g_settings_set_uint(session, "idle-delay", delay));
        EXPECT_EQ(Timeout(), static_cast<int32_t>(delay));
    }
    EXPECT_TRUE(Reported("from GNOME's idle-delay"));
}

TEST_F(ScreenSaverTest, TheXServersTimeoutWithoutGnome) {
    XvfbServer x;
    ASSERT_FALSE(x.Display().empty());
    for (int seconds : {120, 0, 1800}) {
        SetServerTimeout(seconds);
        EXPECT_EQ(Timeout(), seconds);
    }
    EXPECT_TRUE(Reported("from the X server"));
}

TEST_F(ScreenSaverTest, TheXServersScreenSaverRunning) {
    XvfbServer x;
    ASSERT_FALSE(x.Display().empty());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetScreenSaver(display, 600, 0, DontPreferBlanking, AllowExposures);
    XSync(display, False);
    EXPECT_EQ(Running(), 0);
    XForceScreenSaver(display, ScreenSaverActive);
    XSync(display, False);
    EXPECT_EQ(Running(), 1);
    XForceScreenSaver(display, ScreenSaverReset);
    XSync(display, False);
    EXPECT_EQ(Running(), 0);
    XCloseDisplay(display);
}

TEST_F(ScreenSaverTest, NothingToReadWithoutDisplayOrGnome) {
    EXPECT_EQ(Timeout(), kUntouched);
    EXPECT_EQ(Running(), kUntouched);
    ::setenv("DISPLAY", ":31999", 1);  // no server there
    EXPECT_EQ(Timeout(), kUntouched);
    EXPECT_EQ(Running(), kUntouched);
    EXPECT_TRUE(Reported("no X display"));
}

TEST_F(ScreenSaverTest, TheInstalledSchemasWhenNoFolderIsNamed) {
    options.gsettingsSchemaDir.clear();
    GSettings* session = Settings("", "org.gnome.desktop.session");
    ASSERT_NE(session, nullptr) << "the process's schemas hold the session schema";
    for (uint32_t delay : {420u, 60u}) {
        ASSERT_TRUE(g_settings_set_uint(session, "idle-delay", delay));
        EXPECT_EQ(Timeout(), static_cast<int32_t>(delay));
    }
}

}  // namespace

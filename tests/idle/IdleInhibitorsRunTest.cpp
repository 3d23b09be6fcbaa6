// The idle watcher on the X server's idle time with programs that hold idle off: an
// inhibit through the watcher's own org.freedesktop.ScreenSaver, the GNOME session
// manager's idle bit, a logind inhibitor blocking idle (a private bus standing in for the
// system bus). While one holds, no show comes; once it ends, the show comes a full delay
// later. And on an X server of its own whose last client leaving resets it, the watcher's
// one connection lets the idle time grow.
#include "tests/idle/WatcherFixture.h"
#include "tests/power/PowerServiceMock.h"

#include <X11/extensions/XTest.h>

#include <memory>
#include <optional>

namespace {

const PowerServiceMock::Service kSessionManager{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                                R"xml(<node><interface name="org.gnome.SessionManager">
         <property name="InhibitedActions" type="u" access="read"/>
       </interface></node>)xml"};
const PowerServiceMock::Service kLogind{"org.freedesktop.login1", "/org/freedesktop/login1",
                                        R"xml(<node><interface name="org.freedesktop.login1.Manager">
         <method name="ListInhibitors"><arg name="inhibitors" type="a(ssssuu)" direction="out"/></method>
       </interface></node>)xml"};

GVariant* LogindInhibitors(bool idleBlocked) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ssssuu)"));
    g_variant_builder_add(&builder, "(ssssuu)", "sleep", "updates", "installing", "delay", 0u, 1u);
    if (idleBlocked) g_variant_builder_add(&builder, "(ssssuu)", "sleep:idle", "player", "a film", "block", 1000u, 42u);
    return g_variant_new("(a(ssssuu))", &builder);
}

class InhibitedWatcherTest : public WatcherTest {
protected:
    void StartWatcher() {
        Start({"--on-idle", "2", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    }
    // Moves the pointer, which is activity to the X server.
    void Activity() {
        moved = !moved;
        XTestFakeMotionEvent(display, -1, moved ? 100 : 200, 100, CurrentTime);
        XSync(display, False);
    }
    // Keeps the session active until `ready` holds (within `limit`), then once more.
    bool ActiveUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
        const bool reached = WaitUntil(
            [&] {
                Activity();
                return ready();
            },
            limit);
        Activity();
        return reached;
    }
    // No show for a while, well past the delay; then `release` ends the inhibitor and the
    // show comes, not at once but after the delay.
    void ExpectHeldOffUntil(const std::function<void()>& release) {
        std::this_thread::sleep_for(5s);
        ASSERT_TRUE(Started().empty()) << Log();
        release();
        // The session has been idle for over 5 s: without a new period the show would come
        // at the next sample.
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(Started().empty()) << Log();
        ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 20s)) << Log();
        ASSERT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 15s)) << Log();
        ::kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(15s), 0) << Log();
    }

    GDBusConnection* Client() {
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            bus.Address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        EXPECT_NE(c, nullptr);
        return c;
    }
    static std::optional<uint32_t> Inhibit(GDBusConnection* c) {
        GVariant* reply = g_dbus_connection_call_sync(
            c, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "Inhibit",
            g_variant_new("(ss)", "film player", "playing a film"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        if (!reply) return std::nullopt;
        guint32 cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
        return cookie;
    }
    static void Close(GDBusConnection* c) {
        g_dbus_connection_close_sync(c, nullptr, nullptr);
        g_object_unref(c);
    }

    // An inhibit through the watcher's service, taken while the session is kept active
    // (the X server has been idle since the test began).
    GDBusConnection* InhibitThroughTheService(uint32_t* cookie) {
        StartWatcher();
        GDBusConnection* player = Client();
        std::optional<uint32_t> taken;
        EXPECT_TRUE(ActiveUntil([&] { return Logged("serving org.freedesktop.ScreenSaver"); }, 20s)) << Log();
        EXPECT_TRUE(ActiveUntil(
            [&] {
                taken = Inhibit(player);
                return taken.has_value();
            },
            5s));
        if (taken) *cookie = *taken;
        EXPECT_TRUE(Started().empty()) << Log();
        EXPECT_TRUE(WaitUntil([&] { return Logged("film player inhibits idle: playing a film"); }, 5s)) << Log();
        return player;
    }

    bool moved = false;
};

TEST_F(InhibitedWatcherTest, AnInhibitThroughTheScreenSaverServiceHoldsTheShowOffUntilUnInhibit) {
    uint32_t cookie = 0;
    GDBusConnection* player = InhibitThroughTheService(&cookie);
    ASSERT_FALSE(HasFatalFailure());
    ExpectHeldOffUntil([&] {
        GVariant* reply = g_dbus_connection_call_sync(
            player, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
            "UnInhibit", g_variant_new("(u)", cookie), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        EXPECT_NE(reply, nullptr);
        if (reply) g_variant_unref(reply);
    });
    EXPECT_TRUE(Logged("film player no longer inhibits idle")) << Log();
    Close(player);
}

TEST_F(InhibitedWatcherTest, AnInhibitEndsWhenItsCallerLeavesTheBus) {
    uint32_t cookie = 0;
    GDBusConnection* player = InhibitThroughTheService(&cookie);
    ASSERT_FALSE(HasFatalFailure());
    ExpectHeldOffUntil([&] { Close(player); });
    EXPECT_TRUE(Logged("film player no longer inhibits idle (it left the bus)")) << Log();
}

TEST_F(InhibitedWatcherTest, TheSessionManagersIdleBitHoldsTheShowOff) {
    PowerServiceMock manager(bus.Address(), {kSessionManager});
    ASSERT_TRUE(manager.Ready());
    manager.SetProperty("InhibitedActions", g_variant_new_uint32(8 | 4));
    StartWatcher();
    ASSERT_TRUE(ActiveUntil([&] { return Logged("the session manager holds idle off"); }, 20s)) << Log();
    ExpectHeldOffUntil([&] { manager.SetProperty("InhibitedActions", g_variant_new_uint32(4)); });
    EXPECT_TRUE(Logged("the session manager holds nothing")) << Log();
}

TEST_F(InhibitedWatcherTest, ALogindInhibitorBlockingIdleHoldsTheShowOff) {
    // The private bus stands in for the system bus too.
    systemBus = bus.Address();
    PowerServiceMock logind(bus.Address(), {kLogind});
    ASSERT_TRUE(logind.Ready());
    logind.SetReply("ListInhibitors", LogindInhibitors(true));
    Start({"--on-idle", "2", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(ActiveUntil([&] { return Logged("player holds idle off through logind: a film"); }, 20s)) << Log();
    ExpectHeldOffUntil([&] { logind.SetReply("ListInhibitors", LogindInhibitors(false)); });
}

// An X server that resets when its last client leaves, as a bare X session's does.
class LoneXServerWatcherTest : public WatcherTest {
public:
    LoneXServerWatcherTest() : WatcherTest("1024x768x24", true) {}
};

TEST_F(LoneXServerWatcherTest, WithNoOtherClientTheIdleTimeStillReachesTheDelay) {
    // The test lets go of the display: the watcher is the only client until its show.
    XCloseDisplay(display);
    display = nullptr;
    Start({"--on-idle", "2", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(WaitUntil([&] { return Started().size() == 1; }, 20s)) << Log();
    display = XOpenDisplay(xvfb.Display().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return SaverWindows().size() == 1; }, 15s)) << Log();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
}

}  // namespace

// The suspend notice: logind's PrepareForSleep signal, played by a test peer on a
// private bus that stands in for the system bus.
#include "platform/dbus/LogindSleepWatcher.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/PrivateBus.h"

namespace {

using namespace std::chrono_literals;

// Points the watcher at a private bus through the system-bus address variable and counts how often
// its callback runs. Peers on that bus act as senders: one can own logind's name, another stays
// unnamed, and both emit the same signal. Delivery is asynchronous, so the tests poll an atomic
// counter rather than read it once. SetUp must set the address before a watcher is built, and
// peers stay open until TearDown.
class LogindSleepWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
    }
    void TearDown() override {
        for (GDBusConnection* c : peers) {
            g_dbus_connection_close_sync(c, nullptr, nullptr);
            g_object_unref(c);
        }
    }
    // A peer on the bus; `name` is the well-known name it takes (none when empty).
    GDBusConnection* Peer(const char* name) {
        GError* error = nullptr;
        // The client flag runs authentication and the message-bus flag sends Hello, which gives
        // the peer its unique name.
        GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            bus.Address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        EXPECT_NE(c, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (!c) return nullptr;
        // Recorded before the name is requested, so TearDown closes the connection even if that
        // request fails.
        peers.push_back(c);
        if (name) {
            GVariant* reply = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", name, 0u), G_VARIANT_TYPE("(u)"),
                                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            EXPECT_NE(reply, nullptr) << (error ? error->message : "");
            g_clear_error(&error);
            if (reply) g_variant_unref(reply);
        }
        return c;
    }
    static void Emit(GDBusConnection* c, bool starting) {
        // A null destination makes it a broadcast. The call only queues the message, hence the
        // flush after it.
        g_dbus_connection_emit_signal(c, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                      "PrepareForSleep", g_variant_new("(b)", starting ? TRUE : FALSE), nullptr);
        g_dbus_connection_flush_sync(c, nullptr, nullptr);
    }
    static bool WaitFor(const std::atomic<int>& value, int expected) {
        // 250 rounds of 20 ms give about 5 s. More than `expected` also passes, so an exact count
        // needs its own check.
        for (int i = 0; i < 250 && value.load() < expected; ++i) std::this_thread::sleep_for(20ms);
        return value.load() >= expected;
    }

    PrivateBus bus;
    std::vector<GDBusConnection*> peers;
};

TEST_F(LogindSleepWatcherTest, ReportsEachSuspendOfLogindOnly) {
    // Atomic because this thread runs no main loop, so the callback has to arrive on another one.
    std::atomic<int> sleeps{0};
    LogindSleepWatcher watcher([&sleeps] { ++sleeps; });
    // Checked before any peer owns logind's name: listening must not depend on logind being there
    // already.
    ASSERT_TRUE(watcher.Active());
    GDBusConnection* logind = Peer("org.freedesktop.login1");
    GDBusConnection* impostor = Peer(nullptr);
    ASSERT_TRUE(logind && impostor);
    // Only logind speaks for the system, and only "about to sleep" counts.
    Emit(impostor, true);
    Emit(logind, false);
    Emit(logind, true);
    EXPECT_TRUE(WaitFor(sleeps, 1));
    // Leaves time for a wrongly counted signal to arrive; of the three sent so far only the last
    // may count.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sleeps.load(), 1);
    Emit(logind, true);
    EXPECT_TRUE(WaitFor(sleeps, 2));
}

TEST_F(LogindSleepWatcherTest, WithoutABusItListensToNothing) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    LogindSleepWatcher watcher([] {});
    EXPECT_FALSE(watcher.Active());
}

TEST_F(LogindSleepWatcherTest, StopsAtOnceWhenDestroyed) {
    const auto start = std::chrono::steady_clock::now();
    { LogindSleepWatcher watcher([] {}); }
    // The clock starts before construction, so the 2 s cover both starting and stopping.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace

// The idle inhibitors the X idle source asks at each sample: logind's inhibitors that
// block idle, the session manager's idle bit, the screen saver service's inhibits; a
// service that does not answer counts as holding nothing, within the timeout.
#include "platform/dbus/IdleInhibitorReadings.h"

#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/dbus/ScreenSaverService.h"
#include "tests/power/PowerFixture.h"

namespace {

using namespace std::chrono_literals;

// Plays logind and the session manager on the private bus and checks what Present() answers for
// the replies each one is given. The tests serve the services and set their replies first, then
// build the readings with the fixture's report callback, so what it tells lands in `reports` for
// Reported to search. The last test adds a running ScreenSaverService and a second bus client, and
// follows the wake descriptor as well as the answer.
struct Entry {
    const char* what;
    const char* mode;
};

// A D-Bus reply is a tuple, so the array is wrapped in one: {"idle", "block"} gives ([('idle',
// 'a\nplayer', 'a film', 'block', 1000, 42)],). The array type is given up front, so an empty list
// still makes a valid reply. The result is floating and SetReply takes it over.
GVariant* Inhibitors(const std::vector<Entry>& entries) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ssssuu)"));
    for (const Entry& e : entries) g_variant_builder_add(&builder, "(ssssuu)", e.what, "a\nplayer", "a film", e.mode, 1000u, 42u);
    return g_variant_new("(a(ssssuu))", &builder);
}

class IdleInhibitorReadingsTest : public PowerFixture {};

TEST_F(IdleInhibitorReadingsTest, LogindInhibitorsThatBlockIdle) {
    auto& logind = Serve({kLogind});
    struct Case {
        std::vector<Entry> entries;
        bool present;
    };
    // "what" is a colon-separated list matched by whole words, so "idleness" does not count as
    // idle. Word and mode must meet in the same entry: in the last row only the second entry holds
    // idle off.
    const std::vector<Case> cases = {
        {{}, false},
        {{{"idle", "block"}}, true},
        {{{"sleep:idle:shutdown", "block"}}, true},
        {{{"idle", "block-weak"}}, true},
        {{{"idle", "delay"}}, false},
        {{{"sleep", "block"}, {"handle-lid-switch", "block"}}, false},
        {{{"idleness", "block"}, {"shutdown:sleep", "block"}}, false},
        {{{"sleep", "delay"}, {"shutdown:idle", "block"}}, true},
    };
    IdleInhibitorReadings readings(nullptr, options.report);
    for (size_t i = 0; i < cases.size(); ++i) {
        logind.SetReply("ListInhibitors", Inhibitors(cases[i].entries));
        EXPECT_EQ(readings.Present(), cases[i].present) << "case " << i;
    }
    // Present() asks logind once at each call, so a changed reply is seen at the next sample.
    EXPECT_EQ(logind.Calls("ListInhibitors"), static_cast<int>(cases.size()));
    // Who holds idle off is told once per change, printable.
    EXPECT_TRUE(Reported("idle inhibitors: a?player holds idle off through logind: a film")) << ::testing::PrintToString(reports);
    EXPECT_TRUE(Reported("idle inhibitors: logind holds nothing"));
}

TEST_F(IdleInhibitorReadingsTest, TheSessionManagersIdleBit) {
    auto& services = Serve({kLogind, kSessionManager});
    // Logind answers with an empty list, so only the session manager's bit can make the answer
    // true.
    services.SetReply("ListInhibitors", Inhibitors({}));
    IdleInhibitorReadings readings(nullptr, options.report);
    // Bits: 1 log out, 2 switch user, 4 suspend, 8 idle.
    for (const auto& [actions, present] : std::vector<std::pair<uint32_t, bool>>{
             {0, false}, {8, true}, {4, false}, {1 | 2 | 4, false}, {15, true}}) {
        // The mock sends no change signal, so a value kept from the row before would fail here. 15
        // contains 8 and counts; 1 | 2 | 4 is 7 and does not.
        services.SetProperty("InhibitedActions", g_variant_new_uint32(actions));
        EXPECT_EQ(readings.Present(), present) << actions;
    }
}

TEST_F(IdleInhibitorReadingsTest, ServicesThatDoNotAnswerHoldNothingWithinTheTimeout) {
    // The names are owned, so the bus does not refuse the calls at once and each one has to run
    // into its timeout.
    Serve({Silent(kLogind), Silent(kSessionManager)});
    IdleInhibitorReadings readings(nullptr, options.report, 300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(readings.Present());
    // Two calls of 300 ms each, and some slack for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(Reported("the session manager cannot be asked, taken as holding nothing")) << ::testing::PrintToString(reports);
    EXPECT_TRUE(Reported("logind cannot be asked, taken as holding nothing"));
    // Said once, not at every sample.
    const size_t said = reports.size();
    EXPECT_FALSE(readings.Present());
    EXPECT_EQ(reports.size(), said);
}

TEST_F(IdleInhibitorReadingsTest, TheScreenSaverServicesInhibitsCountAndWake) {
    Serve({kLogind, kSessionManager});
    // Both services hold nothing, which leaves the Inhibit call below as the one thing that can
    // change the answer.
    services->SetReply("ListInhibitors", Inhibitors({}));
    services->SetProperty("InhibitedActions", g_variant_new_uint32(0));
    ScreenSaverService service;
    // Waits at most 250 times 20 ms, 5 s, and stops early at any status other than Starting.
    for (int i = 0; i < 250 && service.GetStatus() == ScreenSaverService::Status::Starting; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(service.GetStatus(), ScreenSaverService::Status::Serving);
    IdleInhibitorReadings readings(&service, options.report);
    EXPECT_EQ(readings.WakeFd(), service.WakeFd());
    EXPECT_FALSE(readings.Present());

    // The player gets a connection of its own rather than a shared one, so closing it looks to the
    // bus like a client that has gone.
    GDBusConnection* player = g_dbus_connection_new_for_address_sync(
        bus.Address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(player, ScreenSaverService::kName, "/org/freedesktop/ScreenSaver",
                                                  ScreenSaverService::kName, "Inhibit", g_variant_new("(ss)", "p", "f"),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    // The returned number is not kept: the inhibit is ended by closing the connection, not by a
    // call.
    g_variant_unref(reply);
    pollfd fd{readings.WakeFd(), POLLIN, 0};
    // A zero timeout is enough, as the wake must be up by the time Inhibit has been answered.
    EXPECT_EQ(::poll(&fd, 1, 0), 1);
    EXPECT_TRUE(readings.Present());
    // Asked, the wake is taken.
    EXPECT_EQ(::poll(&fd, 1, 0), 0);
    g_dbus_connection_close_sync(player, nullptr, nullptr);
    g_object_unref(player);
    // The bus reports the closed connection in its own time, hence the wait of up to 5 s. The wake
    // must rise again for the release, and Present() then finds no inhibit left.
    EXPECT_EQ(::poll(&fd, 1, 5000), 1);
    EXPECT_FALSE(readings.Present());
}

}  // namespace

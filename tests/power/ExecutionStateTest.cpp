// Whether something holds the system awake: logind's inhibitors that block sleep or
// idle, or the GNOME session manager inhibiting suspend or idle.
#include <chrono>
#include <tuple>

#include "tests/power/PowerFixture.h"

namespace {

using namespace std::chrono_literals;

// A preset that is neither 0 nor ES_SYSTEM_REQUIRED, so a read that fails without writing its
// output can be told from one that reported "nothing held".
constexpr uint32_t kUntouched = 0xdeadbeef;

// logind's ListInhibitors reply for (what, mode) entries.
GVariant* Inhibitors(const std::vector<std::pair<const char*, const char*>>& entries) {
    GVariantBuilder builder;
    // The array type is given up front, so an empty list of entries still builds a valid empty
    // array.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ssssuu)"));
    for (const auto& [what, mode] : entries)
        g_variant_builder_add(&builder, "(ssssuu)", what, "a player", "playing", mode, 1000u, 4242u);
    // The outer parentheses make the one-element tuple that a D-Bus reply body has to be;
    // g_variant_new also ends the builder here.
    return g_variant_new("(a(ssssuu))", &builder);
}

class ExecutionStateTest : public PowerFixture {
protected:
    // The result and the state read into a preset marker.
    std::pair<HRESULT, uint32_t> Read() {
        uint32_t state = kUntouched;
        // A new reader each time, so no state in the object carries over from an earlier reply or
        // environment.
        const HRESULT hr = LinuxPowerReadings(options).GetExecutionState(&state);
        return {hr, state};
    }
};

TEST_F(ExecutionStateTest, LogindInhibitorsThatBlockSleepOrIdle) {
    auto& logind = Serve({kLogind});
    struct Case {
        std::vector<std::pair<const char*, const char*>> entries;
        uint32_t expected;
    };
    // An entry counts only when its mode blocks and its colon-separated list names sleep or idle.
    // "shutdown:sleep" with "block" counts through its second word. "handle-suspend-key" is
    // neither word, and the "sleep:idle" beside it only delays, so that pair gives 0: what and
    // mode must match within one entry, not across two.
    const std::vector<Case> cases{
        {{}, 0},
        {{{"sleep", "block"}}, ES_SYSTEM_REQUIRED},
        {{{"idle", "block-weak"}}, ES_SYSTEM_REQUIRED},
        {{{"sleep", "delay"}}, 0},
        {{{"shutdown", "block"}}, 0},
        {{{"shutdown:sleep", "block"}}, ES_SYSTEM_REQUIRED},
        {{{"handle-lid-switch:handle-suspend-key", "block"}, {"sleep:idle", "delay"}}, 0},
        {{{"shutdown", "delay"}, {"handle-power-key:idle", "block"}}, ES_SYSTEM_REQUIRED},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        logind.SetReply("ListInhibitors", Inhibitors(cases[i].entries));
        const auto [hr, state] = Read();
        EXPECT_EQ(hr, S_OK) << "case " << i;
        EXPECT_EQ(state, cases[i].expected) << "case " << i;
    }
    // Exactly one call for each read: eight cases, eight calls.
    EXPECT_EQ(logind.Calls("ListInhibitors"), static_cast<int>(cases.size()));
}

TEST_F(ExecutionStateTest, SessionManagerInhibitingSuspendOrIdle) {
    auto& peers = Serve({kLogind, kSessionManager});
    // logind answers, but with a delay that counts for nothing, so the expected state comes from
    // InhibitedActions alone.
    peers.SetReply("ListInhibitors", Inhibitors({{"sleep", "delay"}}));
    // The value is a set of bits: 4 is suspend and 8 is idle, while 1 and 2 must not count. 15 has
    // all four set, so the unrelated bits must not hide the others.
    for (const auto& [actions, expected] : std::vector<std::pair<uint32_t, uint32_t>>{
             {0, 0}, {1, 0}, {2, 0}, {4, ES_SYSTEM_REQUIRED}, {8, ES_SYSTEM_REQUIRED}, {15, ES_SYSTEM_REQUIRED}}) {
        peers.SetProperty("InhibitedActions", g_variant_new_uint32(actions));
        const auto [hr, state] = Read();
        EXPECT_EQ(hr, S_OK) << "actions " << actions;
        EXPECT_EQ(state, expected) << "actions " << actions;
    }
}

TEST_F(ExecutionStateTest, EitherServiceAloneAnswers) {
    {
        auto& manager = Serve({kSessionManager});
        manager.SetProperty("InhibitedActions", g_variant_new_uint32(4));
        EXPECT_EQ(Read(), std::make_pair(S_OK, ES_SYSTEM_REQUIRED));
        manager.SetProperty("InhibitedActions", g_variant_new_uint32(0));
        EXPECT_EQ(Read(), std::make_pair(S_OK, 0u));
    }
    auto& logind = Serve({kLogind});
    // An empty list is an answer, so the result is S_OK with 0, unlike the failure below.
    logind.SetReply("ListInhibitors", Inhibitors({}));
    EXPECT_EQ(Read(), std::make_pair(S_OK, 0u));
}

TEST_F(ExecutionStateTest, FailsWhenNeitherCanBeAsked) {
    EXPECT_EQ(Read(), std::make_pair(E_FAIL, kUntouched));
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both buses are now out of reach: one address names no socket, the other is unset.
    EXPECT_EQ(Read(), std::make_pair(E_FAIL, kUntouched));
    EXPECT_TRUE(Reported("execution state not read"));
}

TEST_F(ExecutionStateTest, TheSessionBusIsOnlyTheEnvironments) {
    // The session manager on the bus would answer, but no session bus is named.
    auto& manager = Serve({kSessionManager});
    manager.SetProperty("InhibitedActions", g_variant_new_uint32(8));
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(Read(), std::make_pair(E_FAIL, kUntouched));
    // The manager was not reached by some other route either.
    EXPECT_EQ(manager.Calls("InhibitedActions"), 0);
    EXPECT_TRUE(Reported("DBUS_SESSION_BUS_ADDRESS"));
}

TEST_F(ExecutionStateTest, HungServicesAreGivenUp) {
    auto& manager = Serve({Silent(kLogind), kSessionManager});
    manager.SetProperty("InhibitedActions", g_variant_new_uint32(8));
    // One clock spans both reads, so the waits on silent services, logind in both and the session
    // manager in the second, must together fit in the 5 s.
    const auto start = std::chrono::steady_clock::now();
    // Giving up on logind must not discard the session manager's answer.
    EXPECT_EQ(Read(), std::make_pair(S_OK, ES_SYSTEM_REQUIRED));
    Serve({Silent(kLogind), Silent(kSessionManager)});
    EXPECT_EQ(Read(), std::make_pair(E_FAIL, kUntouched));
    // Far below GDBus's own 25 s call timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace

// The idle action and timeout: GNOME's power settings when installed, else logind's
// IdleAction and IdleActionUSec for mains and battery alike.
#include <chrono>
#include <limits>

#include "tests/power/PowerFixture.h"

namespace {

using namespace std::chrono_literals;

// Sets logind's properties or GNOME's power settings row by row and compares all four fields of
// the policy that GetCurrentPowerPolicies fills in. Each Read builds a new LinuxPowerReadings from
// the fixture's `options`, so the schema folder and the bus addresses in the environment have to
// be set before it. The later tests take the sources away or leave logind silent, and check that
// the reading fails in bounded time.
class PowerPolicyTest : public PowerFixture {
protected:
    // Reads into a policy that is preset with a marker, so an untouched one shows.
    BOOL Read(IdlePowerPolicy& policy) {
        policy = IdlePowerPolicy{-7, 7, -7, 7};
        return LinuxPowerReadings(options).GetCurrentPowerPolicies(&policy);
    }
    // The checks do not stop at the first mismatch, so a failing row shows every wrong field, with
    // `what` naming the row.
    static void ExpectPolicy(const IdlePowerPolicy& p, IdlePowerPolicy e, const std::string& what) {
        EXPECT_EQ(p.acAction, e.acAction) << what;
        EXPECT_EQ(p.acTimeoutSeconds, e.acTimeoutSeconds) << what;
        EXPECT_EQ(p.dcAction, e.dcAction) << what;
        EXPECT_EQ(p.dcTimeoutSeconds, e.dcTimeoutSeconds) << what;
    }
};

TEST_F(PowerPolicyTest, LogindIdleActionForMainsAndBattery) {
    auto& logind = Serve({kLogind});
    struct Case {
        const char* action;
        uint64_t microseconds;
        int32_t expectedAction;
        uint32_t expectedSeconds;
    };
    // Microseconds are cut down to whole seconds, 90999999 to 90, but 1 and 999999 become 1,
    // because 0 would read as never. The largest 64-bit value is some 18 million million seconds
    // and is held at the 32-bit maximum instead of wrapping. Actions other than suspend and
    // hibernate become none yet keep their timeout.
    const std::vector<Case> cases{
        {"suspend", 1200000000ull, PowerActionSleep, 1200},
        {"hibernate", 90999999ull, PowerActionHibernate, 90},
        {"ignore", 600000000ull, PowerActionNone, 600},
        {"lock", 30000000ull, PowerActionNone, 30},
        {"poweroff", 30000000ull, PowerActionNone, 30},
        {"suspend", std::numeric_limits<uint64_t>::max(), PowerActionSleep, std::numeric_limits<uint32_t>::max()},
        // 0 means never: logind takes no idle action, and neither may the saver.
        {"suspend", 0ull, PowerActionNone, 0},
        {"hibernate", 0ull, PowerActionNone, 0},
        // Under a second, but not never.
        {"suspend", 1ull, PowerActionSleep, 1},
        {"suspend", 999999ull, PowerActionSleep, 1},
    };
    for (const Case& c : cases) {
        // The value types must match the introspection in kLogind: a string here and a 64-bit
        // unsigned number for the timeout.
        logind.SetProperty("IdleAction", g_variant_new_string(c.action));
        logind.SetProperty("IdleActionUSec", g_variant_new_uint64(c.microseconds));
        IdlePowerPolicy policy;
        const std::string what = std::string(c.action) + " " + std::to_string(c.microseconds);
        ASSERT_TRUE(Read(policy)) << what;
        // Logind has a single action and timeout, so the same pair is expected for mains and for
        // battery.
        ExpectPolicy(policy, {c.expectedAction, c.expectedSeconds, c.expectedAction, c.expectedSeconds}, what);
    }
    EXPECT_TRUE(Reported("from logind"));
}

TEST_F(PowerPolicyTest, GnomePowerSettingsComeBeforeLogind) {
    auto& logind = Serve({kLogind});
    // Logind gets a complete policy of its own, so that passing it over is a matter of precedence
    // and not of missing values. The end of the test falls back to it.
    logind.SetProperty("IdleAction", g_variant_new_string("hibernate"));
    logind.SetProperty("IdleActionUSec", g_variant_new_uint64(60000000ull));
    options.gsettingsSchemaDir = Schemas("power", kPowerSchemaXml);
    // The memory backend is shared within the process, so values set through this object are seen
    // by the settings the reading opens itself.
    GSettings* power = Settings(options.gsettingsSchemaDir, "org.gnome.settings-daemon.plugins.power");
    ASSERT_NE(power, nullptr);
    struct Case {
        const char* acType;
        int acTimeout;
        const char* dcType;
        int dcTimeout;
        IdlePowerPolicy expected;
    };
    // Mains and battery are judged apart: hibernate after 600 stays while suspend after 0 turns
    // into none. A timeout below zero is returned as 0, and a positive one is kept even when the
    // action becomes none, as with blank after 900.
    const std::vector<Case> cases{
        {"suspend", 600, "hibernate", 300, {PowerActionSleep, 600, PowerActionHibernate, 300}},
        {"nothing", 0, "suspend", 1200, {PowerActionNone, 0, PowerActionSleep, 1200}},
        {"hibernate", 3600, "nothing", 900, {PowerActionHibernate, 3600, PowerActionNone, 900}},
        {"blank", 900, "shutdown", 60, {PowerActionNone, 900, PowerActionNone, 60}},
        {"logout", 120, "interactive", 240, {PowerActionNone, 120, PowerActionNone, 240}},
        // "A value of 0 means never" (GNOME's schema), and so does one below 0.
        {"suspend", -5, "suspend", 1, {PowerActionNone, 0, PowerActionSleep, 1}},
        {"suspend", 0, "hibernate", 0, {PowerActionNone, 0, PowerActionNone, 0}},
        {"hibernate", 600, "suspend", 0, {PowerActionHibernate, 600, PowerActionNone, 0}},
    };
    for (const Case& c : cases) {
        // The type keys are enums, which GSettings stores by nick, so they are set as strings from
        // the schema's list.
        ASSERT_TRUE(g_settings_set_string(power, "sleep-inactive-ac-type", c.acType));
        ASSERT_TRUE(g_settings_set_int(power, "sleep-inactive-ac-timeout", c.acTimeout));
        ASSERT_TRUE(g_settings_set_string(power, "sleep-inactive-battery-type", c.dcType));
        ASSERT_TRUE(g_settings_set_int(power, "sleep-inactive-battery-timeout", c.dcTimeout));
        IdlePowerPolicy policy;
        const std::string what = std::string(c.acType) + "/" + c.dcType;
        ASSERT_TRUE(Read(policy)) << what;
        ExpectPolicy(policy, c.expected, what);
    }
    // The mock counts property reads too, so this shows that logind was not even asked while
    // GNOME's settings were there.
    EXPECT_EQ(logind.Calls("IdleAction"), 0);
    EXPECT_TRUE(Reported("from GNOME's power settings"));
    // Without a session bus there is no GNOME session to take the settings of.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    IdlePowerPolicy policy;
    ASSERT_TRUE(Read(policy));
    // The schema folder is unchanged, so the missing address alone moves the reading to logind:
    // 60000000 microseconds, 60 seconds, for both supplies.
    ExpectPolicy(policy, {PowerActionHibernate, 60, PowerActionHibernate, 60}, "no session bus");
}

TEST_F(PowerPolicyTest, FailsWithoutGnomeSettingsAndLogind) {
    IdlePowerPolicy policy;
    // The bus is running, but no one owns logind's name and the fixture's default schema folder is
    // empty.
    EXPECT_FALSE(Read(policy));
    ExpectPolicy(policy, {-7, 7, -7, 7}, "no logind on the bus");
    // A schema folder with only the session's settings is no power settings either.
    options.gsettingsSchemaDir = Schemas("session", kSessionSchemaXml);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    // The folder now holds a valid schema with another id, and the system bus cannot be reached at
    // all. The output must still come back with its markers.
    EXPECT_FALSE(Read(policy));
    ExpectPolicy(policy, {-7, 7, -7, 7}, "no system bus");
    EXPECT_TRUE(Reported("org.gnome.settings-daemon.plugins.power is not installed"));
}

TEST_F(PowerPolicyTest, AHungLogindIsGivenUp) {
    Serve({Silent(kLogind)});
    const auto start = std::chrono::steady_clock::now();
    IdlePowerPolicy policy;
    EXPECT_FALSE(Read(policy));
    // Logind's name is owned but its calls stay unanswered, so only a timeout of the reading's own
    // can end the wait this early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(Reported("no answer within"));
}

}  // namespace

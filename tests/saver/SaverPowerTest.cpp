// The whole saver with the power settings of a logind and a UPower that the test plays
// on its own private bus: the power timer ends the saver and its exit asks that logind,
// and no other, to suspend; something holding the machine awake keeps the saver going.
#include "tests/power/PowerServiceMock.h"
#include "tests/saver/IsolatedSaver.h"

namespace {

// Bus name, object path and interface of the logind the mock plays. The values given in SetUp and
// in the tests must have the types declared here, such as t (uint64) for IdleActionUSec and
// a(ssssuu) for the inhibitors.
const PowerServiceMock::Service kLogindService{
    "org.freedesktop.login1", "/org/freedesktop/login1",
    R"xml(<node><interface name="org.freedesktop.login1.Manager">
         <property name="IdleAction" type="s" access="read"/>
         <property name="IdleActionUSec" type="t" access="read"/>
         <method name="ListInhibitors"><arg name="inhibitors" type="a(ssssuu)" direction="out"/></method>
         <method name="CanSuspend"><arg name="result" type="s" direction="out"/></method>
         <method name="CanHibernate"><arg name="result" type="s" direction="out"/></method>
         <method name="Suspend"><arg name="interactive" type="b" direction="in"/></method>
         <method name="Hibernate"><arg name="interactive" type="b" direction="in"/></method>
         <signal name="PrepareForSleep"><arg name="start" type="b"/></signal>
       </interface></node>)xml"};
const PowerServiceMock::Service kUPowerService{
    "org.freedesktop.UPower", "/org/freedesktop/UPower",
    R"xml(<node><interface name="org.freedesktop.UPower">
         <property name="OnBattery" type="b" access="read"/>
       </interface></node>)xml"};

// The mock is set up before the saver starts, so its properties and replies are in place when the
// saver first asks. A test changes them before Start and counts the calls received afterwards.
class SaverPowerTest : public IsolatedSaverTest {
protected:
    void SetUp() override {
        IsolatedSaverTest::SetUp();
        // One private bus serves as both session and system bus. Start passes systemBus on, so it
        // must be set before; left at kNoBus, the saver would be given no system bus to find the
        // services on.
        systemBus = bus.Address();
        services = std::make_unique<PowerServiceMock>(bus.Address(),
                                                      std::vector<PowerServiceMock::Service>{kLogindService,
                                                                                            kUPowerService});
        ASSERT_TRUE(services->Ready());
        // On mains; suspend after one second of idle time.
        services->SetProperty("OnBattery", g_variant_new_boolean(FALSE));
        services->SetProperty("IdleAction", g_variant_new_string("suspend"));
        services->SetProperty("IdleActionUSec", g_variant_new_uint64(1000000));
        // A D-Bus reply is a tuple of the out arguments: one string is (s), and Suspend, which
        // returns nothing, answers with an empty ().
        services->SetReply("CanSuspend", g_variant_new("(s)", "yes"));
        services->SetReply("Suspend", g_variant_new("()"));
        // A null builder stands for an empty array: by default nothing holds the machine awake.
        services->SetReply("ListInhibitors", g_variant_new("(a(ssssuu))", nullptr));
    }
    void TearDown() override {
        // The base class first ends a saver that is still running, so the mock does not vanish
        // under it.
        IsolatedSaverTest::TearDown();
        services.reset();
    }

    std::unique_ptr<PowerServiceMock> services;
};

TEST_F(SaverPowerTest, ThePowerTimerEndsTheSaverAndItsExitSuspendsOnce) {
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data", "--verbose"});
    ASSERT_EQ(WaitForExit(15s), 0) << StandardError();
    EXPECT_EQ(services->Calls("Suspend"), 1) << StandardError();
    // GVariant prints a tuple of one value with a comma after it; false is the interactive
    // argument.
    EXPECT_EQ(services->LastArguments("Suspend"), "(false,)");
    EXPECT_EQ(services->Calls("Hibernate"), 0);
    EXPECT_GE(services->Calls("ListInhibitors"), 1) << "the check asks what holds the machine awake";
}

TEST_F(SaverPowerTest, AZeroIdleTimeMeansNeverAndArmsNoPowerTimer) {
    // logind's "suspend" after 0 s: it never suspends, and neither may the saver.
    services->SetProperty("IdleActionUSec", g_variant_new_uint64(0));
    Start({"/s", "--window", "640x480", "--data-dir", LUMO_SOURCE_DIR "/data", "--verbose"});
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (StandardError().find("no power timer") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    // The loop waits only for the start of the line, so a line giving another reason ends the wait
    // at once and fails here.
    EXPECT_NE(StandardError().find("no power timer: the power settings ask for neither suspend nor hibernate"),
              std::string::npos)
        << StandardError();
    // The line alone does not show that the saver goes on; half a second more gives a timer of 0 s
    // time to end it.
    EXPECT_EQ(WaitForExit(500ms), -1) << "the saver ended by itself\n" << StandardError();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(5s), 0) << StandardError();
    EXPECT_EQ(services->Calls("Suspend"), 0);
}

TEST_F(SaverPowerTest, AnInhibitorKeepsTheSaverGoingAndEscapeMeansNoSuspend) {
    GVariantBuilder inhibitors;
    g_variant_builder_init(&inhibitors, G_VARIANT_TYPE("a(ssssuu)"));
    g_variant_builder_add(&inhibitors, "(ssssuu)", "sleep:idle", "Video player", "Playing", "block", 1000u, 42u);
    // g_variant_new ends and consumes the builder, so it needs no clearing afterwards.
    services->SetReply("ListInhibitors", g_variant_new("(a(ssssuu))", &inhibitors));
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data"});
    // Checks come every second; each one finds the inhibitor.
    const auto end = std::chrono::steady_clock::now() + 15s;
    // A second call shows that the saver went on after its first check.
    while (services->Calls("ListInhibitors") < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_GE(services->Calls("ListInhibitors"), 2);
    EXPECT_EQ(WaitForExit(0ms), -1) << "the saver ended although the machine is held awake";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
    // SIGTERM ended the saver here, not the power timer, so its exit must ask for no suspend.
    EXPECT_EQ(services->Calls("Suspend"), 0);
}

}  // namespace

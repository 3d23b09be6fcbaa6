// The delay the watcher hands its saver is the saver's screen-saver timeout, with a
// screen saver running: the power timer arms for the rest of the power settings' idle
// time, so the machine still sleeps when that runs out. logind and UPower are played on
// the test's private bus, never the machine's.
#include "tests/idle/IdleMonitorMock.h"
#include "tests/idle/WatcherFixture.h"
#include "tests/power/PowerServiceMock.h"

namespace {

const PowerServiceMock::Service kLogind{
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
const PowerServiceMock::Service kUPower{"org.freedesktop.UPower", "/org/freedesktop/UPower",
                                        R"xml(<node><interface name="org.freedesktop.UPower">
         <property name="OnBattery" type="b" access="read"/>
       </interface></node>)xml"};

TEST_F(WatcherTest, TheSaverTakesTheWatchersDelayAsTheScreenSaverTimeoutAndSuspendsWhenTheIdleTimeRunsOut) {
    systemBus = bus.Address();
    PowerServiceMock services(bus.Address(), {kLogind, kUPower});
    ASSERT_TRUE(services.Ready());
    IdleMonitorMock monitor(bus.Address());
    ASSERT_TRUE(monitor.Ready());
    // Suspend after 60 s of idle time. Started after 58 s the saver has 2 s left; read as
    // a saver started with no idle time before it, it would wait the whole 60 s.
    services.SetProperty("OnBattery", g_variant_new_boolean(FALSE));
    services.SetProperty("IdleAction", g_variant_new_string("suspend"));
    services.SetProperty("IdleActionUSec", g_variant_new_uint64(60000000));
    services.SetReply("CanSuspend", g_variant_new("(s)", "yes"));
    services.SetReply("Suspend", g_variant_new("()"));
    services.SetReply("ListInhibitors", g_variant_new("(a(ssssuu))", nullptr));

    Start({"--on-idle", "58", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    ASSERT_TRUE(monitor.WaitForWatch(58000, 10s)) << Log();
    monitor.Fire();
    ASSERT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 40s)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("power: screen-saver timeout 58 s from the idle watcher"), std::string::npos) << log;
    EXPECT_NE(log.find("power: a screen saver runs (started by the idle watcher)"), std::string::npos) << log;
    EXPECT_EQ(services.Calls("Suspend"), 1) << log;
    EXPECT_EQ(services.LastArguments("Suspend"), "(false,)");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(15s), 0) << Log();
    // The watcher itself never asks for a transition.
    EXPECT_EQ(services.Calls("Suspend"), 1);
}

}  // namespace

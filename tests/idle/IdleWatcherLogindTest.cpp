// The idle watcher where the desktop has no blank of its own (X11 with an idle daemon, a
// wlroots compositor): logind's session (played on the private bus, as the system bus)
// is what locks. Its Lock
// signal ends the show, its LockedHint keeps shows off, and --lock asks it to lock at the
// person's end (unconfirmed while no locker sets the hint).
#include <atomic>
#include <memory>

#include "tests/idle/IdleMonitorMock.h"
#include "tests/idle/WatcherFixture.h"
#include "tests/support/BusMock.h"

namespace {

constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_37";

class LogindWatcherTest : public WatcherTest {
protected:
    void SetUp() override {
        WatcherTest::SetUp();
        // logind on the test's one private bus, as the system bus.
        systemBus = bus.Address();
        monitor = std::make_unique<IdleMonitorMock>(bus.Address());
        ASSERT_TRUE(monitor->Ready());
        logind = std::make_unique<BusMock>(
            bus.Address(), std::vector<std::string>{"org.freedesktop.login1"},
            std::vector<std::string>{"/org/freedesktop/login1", kSessionPath}, kXml,
            [](const std::string&, const std::string& method, GVariant*, const std::string&) {
                BusMock::Answer answer;
                // The watcher's session, by $XDG_SESSION_ID or by its process.
                if (method == "GetSession" || method == "GetSessionByPID") {
                    answer.reply = g_variant_new("(o)", kSessionPath);
                } else if (method != "Lock") {
                    answer.error = "org.freedesktop.DBus.Error.NotSupported";
                }
                return answer;
            });
        logind->ServeProperties([this](const std::string&, const std::string& property) -> GVariant* {
            return property == "LockedHint" ? g_variant_new_boolean(lockedHint.load()) : nullptr;
        });
        ASSERT_TRUE(logind->Ready());
    }
    void TearDown() override {
        WatcherTest::TearDown();
        logind.reset();
        monitor.reset();
    }
    bool ShowComes() {
        monitor->Fire();
        return WaitUntil([&] { return SaverWindows().size() == 1; }, 20s);
    }

    static constexpr const char* kXml = R"xml(<node>
        <interface name="org.freedesktop.login1.Manager">
          <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
          <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
        </interface>
        <interface name="org.freedesktop.login1.Session">
          <method name="Lock"/>
          <property name="LockedHint" type="b" access="read"/>
          <signal name="Lock"/>
        </interface></node>)xml";

    std::unique_ptr<IdleMonitorMock> monitor;
    std::unique_ptr<BusMock> logind;
    std::atomic<bool> lockedHint{false};
};

TEST_F(LogindWatcherTest, TheSessionsLockEndsTheShowAndItsLockedHintKeepsShowsOff) {
    Start({"--on-idle", "300", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 15s)) << Log();
    ASSERT_TRUE(ShowComes()) << Log();
    // loginctl lock-session: logind tells the session's locker, and the watcher hears it.
    logind->Emit(kSessionPath, "org.freedesktop.login1.Session", "Lock", g_variant_new("()"));
    ASSERT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_TRUE(Logged("the screen was blanked or the session locked")) << Log();

    lockedHint = true;
    monitor->Fire();
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Started().size(), 1u) << Log();
    lockedHint = false;
    ASSERT_TRUE(ShowComes()) << Log();
}

TEST_F(LogindWatcherTest, LockAsksLogindToLockAtThePersonsEndAndSaysWhenNoLockerConfirmsIt) {
    Start({"--on-idle", "300", "--lock", "--camera", "none", "--data-dir", data.Path(), "--verbose"});
    ASSERT_TRUE(monitor->WaitForWatch(300000, 15s)) << Log();
    ASSERT_TRUE(ShowComes()) << Log();
    ASSERT_TRUE(PressEscapeUntil([&] { return logind->Count("org.freedesktop.login1.Session.Lock") == 1; }, 15s))
        << Log();
    EXPECT_TRUE(WaitUntil([&] { return Count("ended with status 0") == 1; }, 15s)) << Log();
    EXPECT_TRUE(Logged("the lock could not be confirmed")) << Log();
}

}  // namespace

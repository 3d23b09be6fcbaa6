#include "app/SaverApp.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeInstanceLock.h"
#include "platform/fake/FakePowerSystem.h"

namespace {

// Writes to the log of the RecordingModes that made it, held by reference, so that object must
// outlive the window. Its destructor writes as well, which makes the moment of deletion visible.
class FakeWindow final : public SaverModeWindow {
public:
    FakeWindow(std::vector<std::string>& log, BOOL starts, int32_t action)
        : log_(log), starts_(starts), action_(action) {}
    ~FakeWindow() override { log_.push_back("window deleted"); }
    BOOL StartSaver() override {
        log_.push_back("StartSaver");
        return starts_;
    }
    int32_t PowerAction() const override { return action_; }
    void RenderRequestedFrame() override { log_.push_back("frame"); }

private:
    std::vector<std::string>& log_;
    BOOL starts_;
    int32_t action_;
};

// Turns each request of the application into a log entry. The message loop returns at once with 0,
// so Run goes straight on to the exit step.
class RecordingModes final : public RunModes {
public:
    void RunSettingsDialog() override { log.push_back("settings"); }
    void MinimizeWindowByTitle(const std::string& title) override { log.push_back("minimize " + title); }
    std::unique_ptr<SaverModeWindow> CreateSaverWindow(SaverApp&) override {
        log.push_back("create window");
        return std::make_unique<FakeWindow>(log, windowStarts, windowPowerAction);
    }
    void SetCapture(SaverModeWindow&) override { log.push_back("capture"); }
    int RunMessageLoop() override {
        log.push_back("loop");
        return 0;
    }

    // Both values are handed over when the window is created, so a test has to set them before the
    // application starts.
    BOOL windowStarts = TRUE;
    int32_t windowPowerAction = 0;
    std::vector<std::string> log;
};

struct SwitchCase {
    const char* argument;
    const char* expected;  // "settings", "preview", "saver" or "none"
};

class RunModeTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(RunModeTest, FirstArgumentChoosesTheMode) {
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    SaverApp app(lock, power, modes);
    const SwitchCase& c = GetParam();
    // The second argument is there to show that it has no influence on the mode.
    const BOOL result = app.InitInstance({c.argument, "extra"});
    const std::string expected = c.expected;
    if (expected == "settings") {
        EXPECT_EQ(result, FALSE);
        EXPECT_EQ(app.LastMode(), SaverApp::Mode::Settings);
        EXPECT_EQ(modes.log, std::vector<std::string>{"settings"});
    } else if (expected == "preview") {
        EXPECT_EQ(result, TRUE);
        EXPECT_EQ(app.LastMode(), SaverApp::Mode::Preview);
        // Preview succeeds without asking the run modes for anything: no window is made and none
        // is stored.
        EXPECT_TRUE(modes.log.empty());
        EXPECT_EQ(app.saverWindow, nullptr);
    } else if (expected == "saver") {
        EXPECT_EQ(result, TRUE);
        EXPECT_EQ(app.LastMode(), SaverApp::Mode::Saver);
        // The whole log is compared, so the order counts: the launcher is minimised before the
        // window exists, and the capture is set after the window has started.
        EXPECT_EQ(modes.log, (std::vector<std::string>{std::string("minimize ") + SaverApp::kLauncherTitle,
                                                       "create window", "StartSaver", "capture"}));
    } else {
        EXPECT_EQ(result, FALSE);
        EXPECT_EQ(app.LastMode(), SaverApp::Mode::Unknown);
        EXPECT_TRUE(modes.log.empty());
    }
}

// At most one leading slash or dash is skipped, then the first letter decides in either case and
// the rest is ignored, so "/c:1234" and "config" both mean settings. In "//s" the character after
// the first slash is another slash, which matches no mode.
INSTANTIATE_TEST_SUITE_P(Switches, RunModeTest,
                         ::testing::Values(SwitchCase{"/c:1234", "settings"}, SwitchCase{"-C", "settings"},
                                           SwitchCase{"c", "settings"}, SwitchCase{"config", "settings"},
                                           SwitchCase{"/p", "preview"}, SwitchCase{"/P", "preview"},
                                           SwitchCase{"p1234", "preview"}, SwitchCase{"/s", "saver"},
                                           SwitchCase{"-S", "saver"}, SwitchCase{"s", "saver"},
                                           SwitchCase{"saver", "saver"}, SwitchCase{"/a", "none"},
                                           SwitchCase{"-x", "none"}, SwitchCase{"", "none"},
                                           SwitchCase{"/", "none"}, SwitchCase{"-", "none"},
                                           SwitchCase{"//s", "none"}));

// An empty list is not the same as an empty first argument, which the table above expects to give
// no mode at all.
TEST(RunModeTest, NoArgumentOpensTheSettings) {
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    SaverApp app(lock, power, modes);
    EXPECT_EQ(app.InitInstance({}), FALSE);
    EXPECT_EQ(modes.log, std::vector<std::string>{"settings"});
}

TEST(RunModeTest, OnlyTheFirstArgumentCounts) {
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    SaverApp app(lock, power, modes);
    EXPECT_EQ(app.InitInstance({"/p", "/s"}), TRUE);
    EXPECT_EQ(app.LastMode(), SaverApp::Mode::Preview);
}

// Two lock objects with the same name exclude each other, so taking the name through the first one
// plays the running copy. The empty argument list would open the settings, and the empty log shows
// that the lock is tried before that.
TEST(RunModeTest, SecondCopyEndsBeforeLookingAtItsArguments) {
    FakeInstanceLock first;
    ASSERT_TRUE(first.Acquire(SaverApp::kMutexName));
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    SaverApp app(lock, power, modes);
    EXPECT_EQ(app.InitInstance({}), FALSE);  // would be settings mode
    EXPECT_EQ(app.LastMode(), SaverApp::Mode::AlreadyRunning);
    EXPECT_TRUE(modes.log.empty());
}

TEST(RunModeTest, FailedStartDeletesTheWindowAndEnds) {
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    modes.windowStarts = FALSE;
    // An action that would cause a standby at exit, so the empty call list shows that a window
    // which failed to start passes none on.
    modes.windowPowerAction = 2;
    SaverApp app(lock, power, modes);
    EXPECT_EQ(app.Run({"/s"}), 0);
    EXPECT_EQ(modes.log.back(), "window deleted");
    EXPECT_EQ(app.saverWindow, nullptr);
    EXPECT_TRUE(power.calls.empty());
}

// calls lists the power system's entries expected in order; an empty list means it is not touched.
struct ExitCase {
    int32_t action;
    bool privilege;
    std::vector<std::string> calls;
};

class ExitInstanceTest : public ::testing::TestWithParam<ExitCase> {};

// Only 2 and 3 lead to a transition, and the privilege is asked for first. When it is refused, the
// request stays the single entry and no transition is tried.
TEST_P(ExitInstanceTest, PowerTransitionAtExit) {
    const ExitCase& c = GetParam();
    FakeInstanceLock lock;
    FakePowerSystem power;
    power.privilegeGranted = c.privilege;
    RecordingModes modes;
    SaverApp app(lock, power, modes);
    app.SetPowerAction(c.action);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(power.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ExitInstanceTest,
    ::testing::Values(ExitCase{0, true, {}}, ExitCase{4, true, {}}, ExitCase{-1, true, {}},
                      ExitCase{2, true, {"privilege standby", "transition standby force=0"}},
                      ExitCase{3, true, {"privilege hibernate", "transition hibernate force=0"}},
                      ExitCase{2, false, {"privilege standby"}},
                      ExitCase{3, false, {"privilege hibernate"}}));

// Here the action takes the whole way, from the window through Run to the exit step, instead of
// being set on the application directly.
TEST(ExitInstanceTest, SaverModeCopiesTheWindowsPowerAction) {
    FakeInstanceLock lock;
    FakePowerSystem power;
    RecordingModes modes;
    modes.windowPowerAction = 3;
    SaverApp app(lock, power, modes);
    EXPECT_EQ(app.Run({"s"}), 0);
    EXPECT_EQ(power.calls, (std::vector<std::string>{"privilege hibernate", "transition hibernate force=0"}));
}

}  // namespace

// Input and the messages that end the saver, at 1024 × 768 (button centre 870, 635;
// click box 766..974 × 610..660; hover box 789..951 × 612..658).
#include <gtest/gtest.h>

#include "tests/app/SaverWindowFixture.h"

namespace {

// Only one half of the payload is used per row: mouse messages are sent with x and y and a zero
// wParam, and the others with wParam alone.
struct Input {
    UINT message;
    WPARAM wParam;
    int32_t x, y;  // for mouse messages
};

// pointerVisible and buttonPressed are the values right after the last input, before the loop
// runs. closes is the state once the loop has dispatched what the inputs posted.
struct InputCase {
    const char* name;
    std::vector<Input> inputs;
    bool closes;
    BOOL pointerVisible;
    BOOL buttonPressed;
};

class SaverInputTest : public SaverWindowFixture, public ::testing::WithParamInterface<InputCase> {};

// A range check on the message number, so button double clicks and the wheel between the two ends
// count as mouse messages as well.
bool IsMouse(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_XBUTTONUP; }

// Inputs go straight to the window procedure, and a closing input only posts WM_CLOSE. The flags
// and the timer are therefore read before Pump, while the window still has its handle; afterwards
// hwnd() would be null for the closing rows and the timer lookup would mean nothing.
TEST_P(SaverInputTest, EndsTheSaverOrShowsThePointer) {
    ASSERT_EQ(StartSaverMode(), TRUE);
    const InputCase& c = GetParam();
    for (const Input& in : c.inputs) {
        if (IsMouse(in.message)) SendMouse(in.message, in.x, in.y);
        else Send(in.message, in.wParam);
    }
    EXPECT_EQ(window().pointerVisible, c.pointerVisible);
    // The window's own flag and the state of the window system must agree, so a change that
    // updates just one of them fails here.
    EXPECT_EQ(windows.pointerShown, c.pointerVisible != 0);
    EXPECT_EQ(window().buttonPressed, c.buttonPressed);
    // The pointer timer is set exactly when the pointer is shown; a row that leaves the pointer
    // hidden must not start it.
    EXPECT_EQ(TimerSet(POINTER_TIMER), c.pointerVisible != 0);
    Pump();
    // Closing the window must also end the loop, and a row that keeps the window must not have
    // quit it.
    EXPECT_EQ(!WindowExists(), c.closes);
    EXPECT_EQ(loop.QuitReceived(), c.closes);
}

// The release alone decides a close: a lone WM_LBUTTONUP inside the click box ends the saver,
// wherever the press was. The box includes its edges, 870 - 104 = 766 to 870 + 104 = 974 across
// and 635 - 25 = 610 to 635 + 25 = 660 down, so 974, 660 closes while 975, 660 and 974, 661 do
// not. A press on the button sets buttonPressed and leaves the pointer hidden; a press elsewhere
// shows the pointer. In DeactivatedWhileMinimised the high word is 1, so the row passes only if
// the low word alone is compared with WA_INACTIVE.
const InputCase kInputCases[] = {
    {"Escape", {{WM_KEYDOWN, VK_ESCAPE, 0, 0}}, true, 1, 0},
    {"OtherKey", {{WM_KEYDOWN, 'A', 0, 0}}, false, 1, 0},
    {"Space", {{WM_KEYDOWN, VK_SPACE, 0, 0}}, false, 1, 0},
    {"AltKey", {{WM_SYSKEYDOWN, 'X', 0, 0}}, false, 0, 0},
    {"AltEscape", {{WM_SYSKEYDOWN, VK_ESCAPE, 0, 0}}, false, 0, 0},
    {"AltF4", {{WM_SYSKEYDOWN, VK_F4, 0, 0}, {WM_SYSCOMMAND, SC_CLOSE, 0, 0}}, false, 0, 0},
    {"ClickOnButtonCentre", {{WM_LBUTTONDOWN, 0, 870, 635}, {WM_LBUTTONUP, 0, 870, 635}}, true, 0, 1},
    {"ReleaseAtBottomRightCorner", {{WM_LBUTTONUP, 0, 974, 660}}, true, 0, 0},
    {"ReleaseRightOfTheBox", {{WM_LBUTTONUP, 0, 975, 660}}, false, 0, 0},
    {"ReleaseBelowTheBox", {{WM_LBUTTONUP, 0, 974, 661}}, false, 0, 0},
    {"ReleaseAtTopLeftCorner", {{WM_LBUTTONUP, 0, 766, 610}}, true, 0, 0},
    {"ReleaseLeftOfTheBox", {{WM_LBUTTONUP, 0, 765, 610}}, false, 0, 0},
    {"ReleaseAboveTheBox", {{WM_LBUTTONUP, 0, 766, 609}}, false, 0, 0},
    {"PressInsideReleaseOutside", {{WM_LBUTTONDOWN, 0, 870, 635}, {WM_LBUTTONUP, 0, 100, 100}}, false, 0, 0},
    {"PressOutsideReleaseInside", {{WM_LBUTTONDOWN, 0, 100, 100}, {WM_LBUTTONUP, 0, 870, 635}}, true, 1, 0},
    {"PressOutside", {{WM_LBUTTONDOWN, 0, 100, 100}}, false, 1, 0},
    {"RightClickOnButton", {{WM_RBUTTONDOWN, 0, 870, 635}, {WM_RBUTTONUP, 0, 870, 635}}, false, 1, 0},
    {"MiddleClickOnButton", {{WM_MBUTTONDOWN, 0, 870, 635}, {WM_MBUTTONUP, 0, 870, 635}}, false, 1, 0},
    {"Deactivated", {{WM_ACTIVATE, WA_INACTIVE, 0, 0}}, true, 0, 0},
    {"DeactivatedWhileMinimised", {{WM_ACTIVATE, WA_INACTIVE | (WPARAM{1} << 16), 0, 0}}, true, 0, 0},
    {"Activated", {{WM_ACTIVATE, WA_ACTIVE, 0, 0}, {WM_ACTIVATE, WA_CLICKACTIVE, 0, 0}}, false, 0, 0},
    {"ApplicationDeactivated", {{WM_ACTIVATEAPP, FALSE, 0, 0}}, true, 0, 0},
    {"ApplicationActivated", {{WM_ACTIVATEAPP, TRUE, 0, 0}}, false, 0, 0},
    {"FocusLost", {{WM_KILLFOCUS, 0, 0, 0}}, true, 0, 0},
    {"DisplayChanged", {{WM_DISPLAYCHANGE, 32, 0, 0}}, true, 0, 0},
    {"ScreenSaveCommand", {{WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0}}, false, 0, 0},
    {"MonitorPowerCommand", {{WM_SYSCOMMAND, SC_MONITORPOWER, 0, 0}}, false, 0, 0},
    {"PaintAndOtherMessages", {{WM_PAINT, 0, 0, 0}, {WM_NCACTIVATE, 0, 0, 0}, {WM_CAPTURECHANGED, 0, 0, 0}},
     false, 0, 0},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, SaverInputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// Base for the tests that start from a running saver, with helpers that ask what the window did
// with a message: closed on it, or handed it to default processing.
class SaverMessageTest : public SaverWindowFixture {
protected:
    // A failed start is a fatal failure here, so the test body, which dereferences the created
    // window, is not run.
    void SetUp() override { ASSERT_EQ(StartSaverMode(), TRUE); }
    // Whether the window closes once the loop runs.
    bool Closes() {
        // The virtual clock does not move, so a close seen here comes from the messages sent
        // before and not from time passing.
        Pump();
        return !WindowExists();
    }
    // Looks through everything the fake window system was given for default processing since the
    // start. lParam is not compared.
    bool DefaultProcessed(UINT message, WPARAM wParam) {
        for (const Message& m : windows.defaultProcessed)
            if (m.message == message && m.wParam == wParam) return true;
        return false;
    }
};

// The whole wParam is compared, without masking the low four bits that Windows uses internally.
// SC_CLOSE is 0xF060, so 0xF062 is not swallowed; a mask of 0xFFF0 in the window would turn it
// back into SC_CLOSE and break the second half of this test.
TEST_F(SaverMessageTest, CloseAndScreenSaveCommandsAreSwallowedComparedWhole) {
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE), 0);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_FALSE(DefaultProcessed(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_FALSE(DefaultProcessed(WM_SYSCOMMAND, SC_SCREENSAVE));
    // With its low four bits set the value is another command: it is passed on.
    Send(WM_SYSCOMMAND, SC_CLOSE | 0x2);
    Send(WM_SYSCOMMAND, SC_SCREENSAVE | 0x1);
    EXPECT_TRUE(DefaultProcessed(WM_SYSCOMMAND, SC_CLOSE | 0x2));
    EXPECT_TRUE(DefaultProcessed(WM_SYSCOMMAND, SC_SCREENSAVE | 0x1));
    EXPECT_FALSE(Closes());
}

// Unlike the close and screen saver commands, this one has to reach default processing, and it
// does not end the saver.
TEST_F(SaverMessageTest, MonitorPowerIsPassedOn) {
    Send(WM_SYSCOMMAND, SC_MONITORPOWER);
    EXPECT_TRUE(DefaultProcessed(WM_SYSCOMMAND, SC_MONITORPOWER));
    EXPECT_FALSE(Closes());
}

// WM_SYSKEYDOWN does not count as a key press for the window: the pointer timer stays unset, where
// a plain WM_KEYDOWN would start it.
TEST_F(SaverMessageTest, KeysWithAltGetOnlyDefaultProcessing) {
    Send(WM_SYSKEYDOWN, VK_F4);
    EXPECT_TRUE(DefaultProcessed(WM_SYSKEYDOWN, VK_F4));
    EXPECT_FALSE(TimerSet(POINTER_TIMER));
    EXPECT_FALSE(Closes());
}

// Default processing is asked first, and its answer is used twice: as the return value and as the
// decision to close.
TEST_F(SaverMessageTest, EndOfSessionAcceptedByDefaultClosesAndAnswersTrue) {
    windows.queryEndSessionAnswer = TRUE;
    EXPECT_EQ(Send(WM_QUERYENDSESSION), TRUE);
    EXPECT_TRUE(DefaultProcessed(WM_QUERYENDSESSION, 0));
    EXPECT_TRUE(Closes());
}

TEST_F(SaverMessageTest, EndOfSessionRefusedByDefaultKeepsRunningAndAnswersFalse) {
    windows.queryEndSessionAnswer = FALSE;
    EXPECT_EQ(Send(WM_QUERYENDSESSION), FALSE);
    EXPECT_FALSE(Closes());
}

// Each pair holds the power event and whether it closes the window.
class SaverPowerEventTest : public SaverMessageTest, public ::testing::WithParamInterface<std::pair<WPARAM, bool>> {};

// The answer is TRUE even for events the window does not act on, such as a resume; only the
// closing differs between the rows.
TEST_P(SaverPowerEventTest, SuspendAndStandbyNoticesCloseEveryEventIsAnsweredTrue) {
    EXPECT_EQ(Send(WM_POWERBROADCAST, GetParam().first), TRUE);
    EXPECT_EQ(Closes(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Events, SaverPowerEventTest,
                         ::testing::Values(std::make_pair(PBT_APMQUERYSUSPEND, true),
                                           std::make_pair(PBT_APMQUERYSTANDBY, true),
                                           std::make_pair(PBT_APMSUSPEND, true), std::make_pair(PBT_APMSTANDBY, true),
                                           std::make_pair(PBT_APMQUERYSUSPENDFAILED, false),
                                           std::make_pair(PBT_APMRESUMESUSPEND, false),
                                           std::make_pair(PBT_APMPOWERSTATUSCHANGE, false),
                                           std::make_pair(PBT_APMRESUMEAUTOMATIC, false)));

struct SizeCase {
    int32_t cx, cy;
    bool closes;
};

class SaverWindowPosTest : public SaverMessageTest, public ::testing::WithParamInterface<SizeCase> {};

// Both sides must differ from 1024 × 768 in the same direction. 1023 × 767 and 1025 × 769 close;
// 1280 × 700 grows one side and shrinks the other, and 1024 × 700 leaves the width equal, so
// neither closes. The row -1, -1 counts as shrinking, which needs a signed comparison.
TEST_P(SaverWindowPosTest, AForeignResizeClosesWhenBothSidesShrinkOrBothGrow) {
    SendWindowPos(GetParam().cx, GetParam().cy);
    // The message goes to default processing in every row, whether or not the window closes.
    EXPECT_TRUE(DefaultProcessed(WM_WINDOWPOSCHANGING, 0));
    EXPECT_EQ(Closes(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaverWindowPosTest,
                         ::testing::Values(SizeCase{0, 0, true}, SizeCase{1024, 768, false},
                                           SizeCase{1023, 767, true}, SizeCase{1025, 769, true},
                                           SizeCase{1280, 700, false}, SizeCase{800, 1024, false},
                                           SizeCase{1024, 700, false}, SizeCase{800, 768, false},
                                           SizeCase{-1, -1, true}));

// Built by hand because the fixture's start would apply the layout. A size of 0 × 0 against a
// stored 0 × 0 is neither smaller nor larger, so no close may be posted.
TEST(SaverWindowPosBeforeLayout, ZeroSizeDoesNotCloseBeforeTheScreenSizeIsKnown) {
    // The screen size fields are still 0 until the layout is applied.
    VirtualClock clock;
    FakeWindowSystem windows{clock};
    EventLoop loop{clock, windows};
    FakeSceneEngine engine;
    PowerPolicy power{nullptr};
    FakeSettingsReader settings;
    MusicPlayerFactory music{nullptr, nullptr};
    FakeInstanceLock lock;
    FakePowerSystem powerSystem;
    SaverWindowServices services{windows, loop, engine, power, settings, music};
    FixtureRunModes modes{services};
    SaverApp app{lock, powerSystem, modes};
    SaverWindow window(app, services);
    const HWND hwnd = windows.CreateSaverWindow("test", 1024, 768);
    // Registering the window lets the loop deliver a posted WM_CLOSE to it; without this the test
    // would pass even if one had been posted.
    loop.Register(hwnd, &window);
    Message m;
    m.hwnd = hwnd;
    m.message = WM_WINDOWPOSCHANGING;
    window.WindowProc(m);
    loop.RunUntil(0);
    EXPECT_EQ(windows.window, hwnd);
}

// All three inputs are handled before the loop runs, so each can ask for the close while the
// window is still there. The log must still show one engine deletion and one window destruction.
TEST_F(SaverMessageTest, CloseMayBePostedManyTimesTheShutDownRunsOnce) {
    Send(WM_KEYDOWN, VK_ESCAPE);
    Send(WM_ACTIVATE, WA_INACTIVE);
    Send(WM_DISPLAYCHANGE);
    EXPECT_TRUE(Closes());
    const auto count = [&](const std::string& entry) { return std::count(log.entries.begin(), log.entries.end(), entry); };
    EXPECT_EQ(count("DeleteEngine"), 1);
    EXPECT_EQ(count("DestroyWindow"), 1);
}

// Pointer movement.
class SaverPointerTest : public SaverMessageTest {};

// The first position is only stored for comparison, so a move message that arrives without a
// person touching the mouse does not reveal the pointer. The second differs by one pixel, 870 to
// 871, and that is enough to show it and light the button.
TEST_F(SaverPointerTest, FirstMovementIsAbsorbedTheNextShowsThePointer) {
    SendMouse(WM_MOUSEMOVE, 870, 635);  // inside the hover box, but only the reference
    EXPECT_EQ(window().pointerVisible, 0);
    EXPECT_EQ(window().buttonHover, 0);
    EXPECT_EQ(window().lastMouseX, 870);
    EXPECT_EQ(window().lastMouseY, 635);
    EXPECT_FALSE(TimerSet(POINTER_TIMER));
    SendMouse(WM_MOUSEMOVE, 871, 635);
    EXPECT_EQ(window().pointerVisible, 1);
    EXPECT_EQ(window().buttonHover, 1);
    EXPECT_TRUE(windows.pointerShown);
    EXPECT_EQ(window().lastMouseX, 871);
    EXPECT_FALSE(Closes());
}

// The due time shows whether the timer was restarted. Repeating 20, 20 after 3000 ms leaves it
// alone; moving to 21, 20 sets it again from the current time, which puts it exactly 3000 ms
// later.
TEST_F(SaverPointerTest, AMovementToTheSamePlaceDoesNothing) {
    SendMouse(WM_MOUSEMOVE, 10, 10);
    SendMouse(WM_MOUSEMOVE, 20, 20);
    const auto due = loop.Timers().Due(hwnd(), POINTER_TIMER);
    clock.Advance(3000);
    SendMouse(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(loop.Timers().Due(hwnd(), POINTER_TIMER), due);
    SendMouse(WM_MOUSEMOVE, 21, 20);
    EXPECT_EQ(loop.Timers().Due(hwnd(), POINTER_TIMER), *due + 3000);
}

struct HoverCase {
    int32_t x, y;
    BOOL hover;
};

class SaverHoverTest : public SaverMessageTest, public ::testing::WithParamInterface<HoverCase> {};

// The move to 0, 0 is used up as the reference, so the second move is the one that is tested
// against the box.
TEST_P(SaverHoverTest, HoverBoxIncludesItsEdges) {
    SendMouse(WM_MOUSEMOVE, 0, 0);
    SendMouse(WM_MOUSEMOVE, GetParam().x, GetParam().y);
    EXPECT_EQ(window().buttonHover, GetParam().hover);
}

// The hover box is smaller than the click box: 766, 635 would close the saver on a release but
// does not highlight the button.
INSTANTIATE_TEST_SUITE_P(Edges, SaverHoverTest,
                         ::testing::Values(HoverCase{789, 612, 1}, HoverCase{951, 658, 1}, HoverCase{788, 612, 0},
                                           HoverCase{789, 611, 0}, HoverCase{952, 658, 0}, HoverCase{951, 659, 0},
                                           HoverCase{870, 635, 1}, HoverCase{766, 635, 0}));

// The highlight follows each movement, so it must go out again although the pointer itself stays
// visible.
TEST_F(SaverPointerTest, LeavingTheHoverBoxClearsTheHighlight) {
    SendMouse(WM_MOUSEMOVE, 0, 0);
    SendMouse(WM_MOUSEMOVE, 870, 635);
    EXPECT_EQ(window().buttonHover, 1);
    SendMouse(WM_MOUSEMOVE, 500, 300);
    EXPECT_EQ(window().buttonHover, 0);
}

}  // namespace

// The saver as an xscreensaver hack: it draws into the daemon's window (given through
// $XSCREENSAVER_WINDOW or -window-id), follows that window's size, takes no input and
// ends cleanly on SIGTERM; copies on several screens share one camera.
#include "tests/hack/HackSaver.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The box around the pixels that are not black, in window coordinates.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    double Aspect() const { return static_cast<double>(Width()) / static_cast<double>(Height()); }
};

Box LitBox(const std::vector<uint32_t>& pixels, int width) {
    Box box{width, 1 << 30, -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 0) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        const int y = static_cast<int>(i / static_cast<size_t>(width));
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

// How the daemon names the window: in the environment or on the command line.
struct WindowGiven {
    const char* name;
    bool environment;
};

class HackWindowTest : public HackSaverTest, public ::testing::WithParamInterface<WindowGiven> {
protected:
    size_t StartIn(Window window, std::vector<std::string> arguments) {
        if (GetParam().environment) return Start(arguments, Hex(window));
        arguments.insert(arguments.begin(), {"-window-id", Hex(window)});
        return Start(arguments);
    }
};

TEST_P(HackWindowTest, TheLivePictureMovesInTheWindowAndSigtermEndsTheHack) {
    const Window window = MakeWindow(0, 0, 1024, 768);
    const size_t copy = StartIn(window, {"--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    const std::vector<uint32_t> first = WaitForPicture(window, 412, 309, 200, 150, 10s);
    ASSERT_FALSE(first.empty()) << "no live picture in the middle of the window\n" << StandardError(copy);
    std::this_thread::sleep_for(700ms);
    const std::vector<uint32_t> second = Shot(window, 412, 309, 200, 150);
    EXPECT_GT(Differing(first, second), first.size() / 20) << "the live picture stood still";
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
    const std::string errors = StandardError(copy);
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("camera:"), std::string::npos) << errors;
    // A preview (-window-id) never arms the power timer; the daemon's own run may.
    EXPECT_EQ(errors.find("no power timer: a preview") != std::string::npos, !GetParam().environment) << errors;
    // The daemon's window stays; the hack only drew into it.
    XWindowAttributes attributes;
    EXPECT_NE(XGetWindowAttributes(display, window, &attributes), 0);
}

TEST_P(HackWindowTest, TheDemoShowFillsTheWindow) {
    const Window window = MakeWindow(0, 0, 1024, 768);
    const size_t copy = StartIn(window, {"--data-dir", std::string(LUMO_SOURCE_DIR) + "/data", "--camera", "virtual"});
    // Not black and more than a few colours over the whole window.
    const std::vector<uint32_t> shot = WaitForShow(window, 1024, 768, 10s);
    EXPECT_GE(Lit(shot), shot.size() / 4) << StandardError(copy);
    EXPECT_GE(Colours(shot), 50u);
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
}

INSTANTIATE_TEST_SUITE_P(Given, HackWindowTest,
                         ::testing::Values(WindowGiven{"XscreensaverWindow", true}, WindowGiven{"WindowId", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// As the daemon runs an installed hack: its entry point in libexec, its data found
// through the prefix, nothing of the source tree named. Run by scripts/test-install.
TEST_F(HackSaverTest, TheInstalledHackFindsTheShowBesideItAndDrawsIt) {
    if (InstalledPrefix().empty()) GTEST_SKIP() << "needs LUMO_TEST_INSTALLED_PREFIX (scripts/test-install)";
    const Window window = MakeWindow(0, 0, 1024, 768);
    const size_t copy = Start({"--camera", "virtual", "--verbose"}, Hex(window));
    const std::vector<uint32_t> shot = WaitForShow(window, 1024, 768, 10s);
    EXPECT_GE(Lit(shot), shot.size() / 4) << StandardError(copy);
    EXPECT_GE(Colours(shot), 50u);
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
    EXPECT_NE(StandardError(copy).find("data directory: " + InstalledPrefix() + "/share/lumo-brivane\n"),
              std::string::npos)
        << StandardError(copy);
}

TEST_F(HackSaverTest, AnUnusableWindowIdIsAUsageErrorWithOneLine) {
    const Window window = MakeWindow(0, 0, 64, 48);
    XDestroyWindow(display, window);
    XSync(display, False);
    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
    };
    const std::vector<Case> cases = {
        {{"-window-id", "zzz"}, ""},
        {{"-window-id", "0x"}, ""},
        {{"-window-id", "12abc"}, ""},
        {{"--verbose", "-window-id"}, ""},
        {{"-window-id", Hex(window)}, ""},  // no such window any more
        {{"--verbose"}, "not-a-window"},
        {{}, Hex(window)},
    };
    for (const Case& c : cases) {
        const size_t copy = Start(c.arguments, c.environment);
        const int status = WaitForExit(copy, 5s);
        const std::string errors = StandardError(copy);
        EXPECT_EQ(status, 2) << c.environment << " " << (c.arguments.empty() ? "" : c.arguments.back());
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("lumo-brivane: ", 0), 0u) << errors;
    }
}

TEST_F(HackSaverTest, TwoCopiesDrawOnTheirScreensAndOnlyOneStreamsTheCamera) {
    // Grey until a copy draws into it.
    constexpr uint32_t kGrey = 0x808080;
    const Window left = MakeWindow(0, 0, 1024, 768, kGrey);
    const Window right = MakeWindow(1024, 0, 1024, 768, kGrey);
    const std::vector<std::string> arguments = {"--data-dir", data.Path(), "--camera", "virtual", "--verbose"};
    const size_t a = Start(arguments, Hex(left));
    const size_t b = Start(arguments, Hex(right));
    // Both copies run: the per-window instance locks do not stand in each other's way.
    // Each draws into its window (waited for: a busy machine may take long to start).
    const Window windows[2] = {left, right};
    for (const Window window : windows) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        size_t grey = 0;
        do {
            std::this_thread::sleep_for(100ms);
            const std::vector<uint32_t> whole = Shot(window, 0, 0, 1024, 768);
            grey = static_cast<size_t>(std::count(whole.begin(), whole.end(), kGrey));
            if (grey < whole.size() / 100) break;
        } while (std::chrono::steady_clock::now() < end);
        EXPECT_LT(grey, size_t{1024 * 768 / 100}) << "a copy did not draw into its window";
    }
    ASSERT_EQ(WaitForExit(a, 0ms), -1) << StandardError(a);
    ASSERT_EQ(WaitForExit(b, 0ms), -1) << StandardError(b);
    // The live picture moves within a few seconds; the placeholder never does.
    int moving = 0;
    for (const Window window : windows) {
        const std::vector<uint32_t> first = Shot(window, 412, 309, 200, 150);
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            if (Differing(first, Shot(window, 412, 309, 200, 150)) > first.size() / 20) {
                ++moving;
                break;
            }
        }
    }
    EXPECT_EQ(moving, 1) << "exactly one window shows the moving live picture";
    const std::string logs[2] = {StandardError(a), StandardError(b)};
    const std::string without = "another copy shows the camera";
    EXPECT_NE(logs[0].find(without) == std::string::npos, logs[1].find(without) == std::string::npos)
        << logs[0] << "\n---\n" << logs[1];
    for (const size_t copy : {a, b}) Terminate(copy);
    EXPECT_EQ(WaitForExit(a, 2s), 0) << logs[0];
    EXPECT_EQ(WaitForExit(b, 2s), 0) << logs[1];
}

TEST_F(HackSaverTest, ACopyForTheSameWindowEndsAtOnce) {
    const Window window = MakeWindow(0, 0, 640, 480);
    const size_t first = Start({"--data-dir", data.Path(), "--camera", "virtual"}, Hex(window));
    ASSERT_FALSE(WaitForPicture(window, 0, 0, 640, 480, 10s).empty()) << StandardError(first);
    const size_t second = Start({"--data-dir", data.Path(), "--camera", "virtual", "--verbose"}, Hex(window));
    EXPECT_EQ(WaitForExit(second, 5s), 0);
    EXPECT_NE(StandardError(second).find("another copy is running"), std::string::npos) << StandardError(second);
    EXPECT_EQ(WaitForExit(first, 0ms), -1);
}

TEST_F(HackSaverTest, WindowOpensATryingOutWindowWithoutPowerTimer) {
    const size_t copy = Start({"--data-dir", data.Path(), "--camera", "virtual", "--verbose", "-window"});
    // The saver's own top-level window, 1024x768 by default.
    bool found = false;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!found && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                attributes.width == 1024 && attributes.height == 768)
                found = true;
        }
        if (children) XFree(children);
    }
    EXPECT_TRUE(found) << StandardError(copy);
    EXPECT_NE(StandardError(copy).find("no power timer: a preview or trying-out window"), std::string::npos)
        << StandardError(copy);
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
}

TEST_F(HackSaverTest, AResizedWindowKeepsTheHackRunningAndTheNextFramesFillTheNewSize) {
    const Window window = MakeWindow(0, 0, 640, 480);
    const size_t copy = Start({"--data-dir", data.Path(), "--camera", "virtual", "--verbose"}, Hex(window));
    const std::vector<uint32_t> before = WaitForPicture(window, 0, 0, 640, 480, 10s);
    ASSERT_FALSE(before.empty()) << StandardError(copy);
    const Box small = LitBox(before, 640);
    EXPECT_NEAR(small.CentreX(), 320, 16);
    EXPECT_NEAR(small.CentreY(), 240, 16);

    // Wider in proportion: a picture only stretched to the new size would be wider too.
    XResizeWindow(display, window, 1000, 500);
    XSync(display, False);
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(WaitForExit(copy, 0ms), -1) << "the hack ended on the new size\n" << StandardError(copy);
    // The live picture sits in the middle of the new size with its own proportions: the
    // view was set up for the new size.
    const std::vector<uint32_t> after = Shot(window, 0, 0, 1000, 500);
    const Box large = LitBox(after, 1000);
    EXPECT_NEAR(large.CentreX(), 500, 20);
    EXPECT_NEAR(large.CentreY(), 250, 20);
    EXPECT_NEAR(large.Aspect(), small.Aspect(), small.Aspect() * 0.06);
    EXPECT_GT(large.Height(), small.Height());
    // And it still moves.
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(Differing(after, Shot(window, 0, 0, 1000, 500)), after.size() / 50) << "the live picture stood still";
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
}

TEST_F(HackSaverTest, KeysClicksAndPointerMovesDoNotEndTheHack) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    const Window window = MakeWindow(0, 0, 1024, 768);
    const size_t copy = Start({"--data-dir", data.Path(), "--camera", "virtual"}, Hex(window));
    ASSERT_FALSE(WaitForPicture(window, 412, 309, 200, 150, 10s).empty()) << StandardError(copy);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    for (int i = 0; i < 5; ++i) {
        XTestFakeMotionEvent(display, 0, 100 + 150 * i, 100 + 100 * i, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(50ms);
    }
    for (const KeySym key : {XK_Escape, XK_space, XK_a}) {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    // A click where the standalone saver's button is, and elsewhere.
    XTestFakeMotionEvent(display, 0, 512, 700, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    // Focus taken away.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(WaitForExit(copy, 0ms), -1) << "input ended the hack\n" << StandardError(copy);
    Terminate(copy);
    EXPECT_EQ(WaitForExit(copy, 2s), 0) << StandardError(copy);
}

}  // namespace

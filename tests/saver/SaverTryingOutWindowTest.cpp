// The trying-out window (--window WxH) given another size by the window manager, as a
// tiling one does at once: the saver keeps going and lays the show out for the new size.
#include "tests/saver/IsolatedSaver.h"

namespace {

// A show of one camera scene: the live picture large and still in the middle.
constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
constexpr const char* kCamera =
    "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

class SaverTryingOutWindowTest : public IsolatedSaverTest {
protected:
    // The saver's mapped top-level window of the size, or 0.
    Window FindWindow(int width, int height) {
        Window found = 0, root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                attributes.width == width && attributes.height == height)
                found = children[i];
        }
        if (children) XFree(children);
        return found;
    }
    // The window's pixels, 0x00RRGGBB each.
    std::vector<uint32_t> WindowShot(Window window, int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }
    // The centre of the pixels that are not black.
    static std::pair<int, int> LitCentre(const std::vector<uint32_t>& pixels, int width) {
        int left = width, right = -1, top = 1 << 30, bottom = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] == 0) continue;
            const int x = static_cast<int>(i % static_cast<size_t>(width));
            const int y = static_cast<int>(i / static_cast<size_t>(width));
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        return {(left + right) / 2, (top + bottom) / 2};
    }
};

TEST_F(SaverTryingOutWindowTest, AResizedWindowKeepsGoingAndTheShowIsLaidOutAgain) {
    data.Write("scenescript.txt", kScene);
    data.Write("cam.txt", kCamera);
    Start({"s", "--window", "640x480", "--data-dir", data.Path(), "--camera", "virtual", "--verbose", "--stats"});
    Window window = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!window && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        window = FindWindow(640, 480);
    }
    ASSERT_NE(window, 0u) << StandardError();
    std::this_thread::sleep_for(1s);
    // Both sides larger: the rule of the full-screen saver would end it.
    XResizeWindow(display, window, 1000, 700);
    XSync(display, False);
    const auto laidOut = std::chrono::steady_clock::now() + 20s;
    while (StandardError().find("the window is now 1000x700") == std::string::npos &&
           std::chrono::steady_clock::now() < laidOut)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(StandardError().find("the window is now 1000x700: the show is laid out again"), std::string::npos)
        << StandardError();
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(WaitForExit(0ms), -1) << "the saver ended on the new size\n" << StandardError();
    // The live picture sits in the middle of the new size.
    const auto [x, y] = LitCentre(WindowShot(window, 1000, 700), 1000);
    EXPECT_NEAR(x, 500, 25);
    EXPECT_NEAR(y, 350, 25);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(10s), 0) << StandardError();
}

}  // namespace

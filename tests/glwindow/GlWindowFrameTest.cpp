// The real present path: moments of the demo show drawn into a shown SDL window on a
// private virtual X server and read back from the X window, as a screenshot of the
// saver's window would be, equal the storyboard's off-screen frames of the same moments.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/sdl/SdlNativeWindow.h"
#include "tests/support/XvfbServer.h"
#include "tools/storyboard/Storyboard.h"

// Last: Xlib's macros clash with names above.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// Opaque 0xRRGGBB pixels, first row at the top.
using Pixels = std::vector<uint32_t>;

Pixels FromFrame(const FrameImage& frame) {
    Pixels pixels(static_cast<size_t>(frame.width) * frame.height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* bgra = &frame.bgra[i * 4];
        pixels[i] = uint32_t{bgra[2]} << 16 | uint32_t{bgra[1]} << 8 | bgra[0];
    }
    return pixels;
}

// The window's contents from the X server, on the connection SDL draws through, so that
// the copy of the last presented frame has reached the window before it is read.
Pixels FromXWindow(HWND window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window->window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return {};
    Pixels pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// "same" or where the first difference is and how many pixels differ.
std::string Compare(const Pixels& got, const Pixels& want) {
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && differing++ == 0) first = i;
    if (differing == 0) return "same";
    char text[128];
    std::snprintf(text, sizeof text, "%zu pixels differ, first (%zu, %zu): %06X instead of %06X", differing,
                  first % kWidth, first / kWidth, got[first], want[first]);
    return text;
}

StoryboardOptions DemoShow() {
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.width = kWidth;
    options.height = kHeight;
    options.seconds = 8;
    options.every = 2;
    options.camera = "virtual";
    options.seed = 1;
    return options;
}

TEST(GlWindowFrameTest, WindowShowsTheStoryboardFrameOfTheSameMoment) {
    XvfbServer server("640x480x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb could not be started";

    std::map<uint64_t, Pixels> offscreen;
    StoryboardOptions options = DemoShow();
    options.onFrame = [&offscreen](uint64_t ms, const FrameImage& frame, HWND) { offscreen[ms] = FromFrame(frame); };
    StoryboardResult result = RunStoryboard(options);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    std::map<uint64_t, Pixels> device, window;
    options.onDisplay = true;
    options.onFrame = [&](uint64_t ms, const FrameImage& frame, HWND handle) {
        device[ms] = FromFrame(frame);
        window[ms] = FromXWindow(handle);
    };
    result = RunStoryboard(options);
    ASSERT_EQ(result.exitCode, 0) << result.message;

    ASSERT_EQ(window.size(), offscreen.size());
    int withContent = 0;
    for (const auto& [ms, want] : offscreen) {
        SCOPED_TRACE("at " + std::to_string(ms) + " ms");
        ASSERT_EQ(window[ms].size(), want.size()) << "the X window could not be read";
        EXPECT_EQ(Compare(device[ms], want), "same") << "the device's frame in the window differs from off-screen";
        EXPECT_EQ(Compare(window[ms], want), "same");
        bool uniform = true;
        for (uint32_t pixel : want) uniform = uniform && pixel == want.front();
        if (!uniform) ++withContent;
    }
    // Most moments show pictures, so that the comparison covers more than a flat colour.
    EXPECT_GE(withContent, 3);
}

}  // namespace

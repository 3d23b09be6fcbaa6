// Time from starting a program to its first frame on the X server's screen, measured
// from outside, the same way for any program: the screen's middle is read before the
// start, then polled (every 2 ms) until it differs.
//
//   launch_probe [--area N] -- PROGRAM [ARGUMENTS...]
//
// $DISPLAY names the screen (a private Xvfb: the probe reads the root window). Prints
// `launch: first_frame_ms=T` once the middle N x N pixels (default 64) changed, then
// ends the program with SIGTERM and waits for it. Exit 1 when nothing changed within
// 20 s or the program could not be started.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<unsigned long> Middle(Display* display, int area) {
    std::vector<unsigned long> pixels;
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, DefaultRootWindow(display), (width - area) / 2, (height - area) / 2,
                              static_cast<unsigned>(area), static_cast<unsigned>(area), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < area; ++y)
        for (int x = 0; x < area; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    int area = 64;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(argv[first], "--area") == 0 && first + 1 < argc) {
            area = std::atoi(argv[++first]);
        } else {
            std::fprintf(stderr, "usage: launch_probe [--area N] -- PROGRAM [ARGUMENTS...]\n");
            return 2;
        }
    }
    if (first >= argc || area <= 0) {
        std::fprintf(stderr, "usage: launch_probe [--area N] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launch_probe: no X display\n");
        return 1;
    }
    const std::vector<unsigned long> before = Middle(display, area);
    const double start = NowMs();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[first], argv + first);
        std::fprintf(stderr, "launch_probe: cannot start %s\n", argv[first]);
        std::_Exit(127);
    }
    if (child < 0) return 1;
    double shown = -1;
    while (NowMs() - start < 20000) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "launch_probe: the program ended before its first frame\n");
            XCloseDisplay(display);
            return 1;
        }
        if (Middle(display, area) != before) {
            shown = NowMs() - start;
            break;
        }
        ::usleep(2000);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (shown < 0) {
        std::fprintf(stderr, "launch_probe: nothing shown within 20 s\n");
        return 1;
    }
    std::printf("launch: first_frame_ms=%.1f\n", shown);
    return 0;
}

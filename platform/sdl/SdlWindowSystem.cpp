#include "platform/sdl/SdlWindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/SdlEventTranslation.h"
#include "platform/sdl/SdlNativeWindow.h"
#include "platform/sdl/SdlSignalWatcher.h"
#include "platform/x11/ForeignWindowErrors.h"
#include "platform/x11/X11FullScreenState.h"
#include "platform/x11/X11HackWindow.h"
#include "platform/x11/X11LauncherWindow.h"

namespace {

// The longest single wait; a wait without deadline goes on in slices of this length.
constexpr uint64_t kLongestWait = 60000;

// What a hack hears of the events: the end signals, the suspend notice and its own
// resize message. Input, focus and display changes belong to the daemon.
bool HackHears(const Message& message) {
    return message.message == WM_QUERYENDSESSION || message.message == WM_POWERBROADCAST ||
           message.message == SdlWindowSystem::kResizeMessage;
}

// What one of several copies on their monitors does not hear: the focus going to another
// copy's window.
bool FocusLoss(const Message& message) {
    return (message.message == WM_ACTIVATE && message.wParam == WA_INACTIVE) || message.message == WM_KILLFOCUS;
}

}  // namespace

SdlWindowSystem::SdlWindowSystem(const Clock& clock, int32_t windowWidth, int32_t windowHeight)
    : clock_(clock), windowWidth_(windowWidth), windowHeight_(windowHeight) {
    // The end signals are taken by our own watcher: SDL would turn SIGINT and SIGTERM
    // into a quit event that looks like the window's close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The system may still blank or power off the display while the saver runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Losing the focus closes the saver; the window is not minimised on the way.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // An X error never ends the process through Xlib's default handler (which exits):
    // installed first, it is the handler SDL's X11 driver passes errors on to and puts
    // back when it ends.
    ForeignWindowErrors::Install();
    // On X11 OpenGL stays on GLX unless $SDL_VIDEO_X11_FORCE_EGL=1 asks for EGL (which
    // the picture loader needs): with Mesa's software renderer, EGL presents each frame
    // through the X socket without shared memory, and a frame costs about twice the
    // processor time it costs on GLX.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        initError_ = SDL_GetError();
        return;
    }
    // Without a display SDL falls back to drivers that show nothing; a saver there would
    // run unseen and unstoppable by input. They are used only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        initError_ = "no display to show the saver on";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return;
    }
    ready_ = true;
    signalEvent_ = SDL_RegisterEvents(2);
    if (signalEvent_ == static_cast<uint32_t>(-1)) signalEvent_ = 0;
    if (signalEvent_ != 0) suspendEvent_ = signalEvent_ + 1;
    if (signalEvent_ != 0) signals_ = std::make_unique<SdlSignalWatcher>(signalEvent_);
}

SdlWindowSystem::~SdlWindowSystem() {
    signals_.reset();
    if (window_) DestroyWindow(window_.get());
    if (arrow_) SDL_FreeCursor(static_cast<SDL_Cursor*>(arrow_));
    if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last user of SDL frees what SDL keeps beside its subsystems (hints, error
    // buffers, its session-bus connection); SDL starts again if asked later.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

void SdlWindowSystem::UseForeignWindow(unsigned long xid) {
    foreignWindow_ = xid;
    // The owner may destroy the window while we draw: an error about it is the screen
    // taken away, never the end of the process.
    ForeignWindowErrors::Watch(xid);
    // Measured on a connection of its own until SDL's window exists.
    if (ready_ && !X11HackWindow::Size(XDisplay(), xid, &foreignWidth_, &foreignHeight_)) {
        foreignWidth_ = 0;
        foreignHeight_ = 0;
    }
}

bool SdlWindowSystem::UseMonitor(int32_t index) {
    monitor_ = ready_ ? SdlMonitors::Place(index) : std::nullopt;
    return monitor_.has_value();
}

void* SdlWindowSystem::XDisplay() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ && window_->window && SDL_GetWindowWMInfo(window_->window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.display;
    return nullptr;
}

unsigned long SdlWindowSystem::XWindow() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ && window_->window && SDL_GetWindowWMInfo(window_->window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.window;
    return 0;
}

void SdlWindowSystem::GetScreenSize(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    if (foreignWindow_ != 0) {
        width = foreignWidth_;
        height = foreignHeight_;
        return;
    }
    if (windowWidth_ > 0 && windowHeight_ > 0) {
        width = windowWidth_;
        height = windowHeight_;
        return;
    }
    if (monitor_) {
        width = monitor_->width;
        height = monitor_->height;
        return;
    }
    SDL_DisplayMode mode{};
    if (ready_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

HWND SdlWindowSystem::CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) {
    if (!ready_ || window_ || width <= 0 || height <= 0) return nullptr;
    if (foreignWindow_ != 0) {
        // SDL gives the daemon's window an OpenGL context on the window's own visual and
        // leaves the window alone when it is destroyed.
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
        // SDL 2.26 makes no EGL surface for a window it did not create (nothing would be
        // drawn): the daemon's window keeps GLX, and pictures their band uploads.
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE);
        const auto xid = static_cast<uintptr_t>(foreignWindow_);
        SDL_Window* foreign = SDL_CreateWindowFrom(reinterpret_cast<const void*>(xid));
        if (!foreign) return nullptr;
        window_ = std::make_unique<NativeWindow>();
        window_->window = foreign;
        windowId_ = SDL_GetWindowID(foreign);
        // SDL follows the window's size through its structure events.
        X11HackWindow::WatchSize(XDisplay(), foreignWindow_);
        nextSizePoll_ = clock_.NowMilliseconds() + kSizePollPeriod;
        return window_.get();
    }
    bool fullScreen = !(windowWidth_ > 0 && windowHeight_ > 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    int x = 0, y = 0;
    if (fullScreen && monitor_ && monitor_->fullScreen) {
        x = y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(monitor_->display));
    } else if (fullScreen && monitor_) {
        // A monitor SDL does not know as a display: a borderless window over it.
        x = monitor_->x;
        y = monitor_->y;
        fullScreen = false;
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // On X11 a full-screen window is made borderless over its display and asked of the
    // window manager to be full screen before it is mapped, as a client that starts full
    // screen does: SDL's own switch, made once the window is mapped, then waits 100 ms
    // for the window manager to move a window that is already where it belongs.
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect bounds{};
    const bool askBeforeMapping = fullScreen && driver && std::strcmp(driver, "x11") == 0 &&
                                  SDL_GetDisplayBounds(monitor_ ? monitor_->display : 0, &bounds) == 0;
    if (askBeforeMapping) {
        flags = (flags & ~SDL_WINDOW_SHOWN) | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    } else if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(utf8Title.c_str(), x, y, width, height, flags);
    if (!sdlWindow) return nullptr;
    window_ = std::make_unique<NativeWindow>();
    window_->window = sdlWindow;
    windowId_ = SDL_GetWindowID(sdlWindow);
    fullScreen_ = fullScreen;
    if (askBeforeMapping) {
        X11FullScreenState::AskBeforeMapping(XDisplay(), XWindow());
        SDL_ShowWindow(sdlWindow);
    }
    return window_.get();
}

void SdlWindowSystem::DestroyWindow(HWND window) {
    if (!window || window != window_.get()) return;
    if (window_->window) {
        SDL_CaptureMouse(SDL_FALSE);
        SDL_DestroyWindow(window_->window);
    }
    window_.reset();
    windowId_ = 0;
    if (foreignWindow_ == 0) SDL_ShowCursor(SDL_ENABLE);
}

void SdlWindowSystem::HidePointer() {
    if (ready_ && foreignWindow_ == 0) SDL_ShowCursor(SDL_DISABLE);
}

void SdlWindowSystem::ShowArrowPointer() {
    if (!ready_ || foreignWindow_ != 0) return;
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow_) SDL_SetCursor(static_cast<SDL_Cursor*>(arrow_));
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlWindowSystem::CapturePointer(HWND window) {
    // Capture needs the keyboard focus; without it the window still gets the pointer
    // input over its area.
    if (window && window == window_.get() && foreignWindow_ == 0) SDL_CaptureMouse(SDL_TRUE);
}

void SdlWindowSystem::SetTopMost(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The daemon places its own window.
    if (!window || window != window_.get() || foreignWindow_ != 0) return;
    SDL_Window* w = window_->window;
    SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
    // A full-screen window already covers the display; a trying-out window is placed.
    if (!fullScreen_) {
        // A window over one monitor: placed relative to that monitor.
        const bool overMonitor = monitor_ && !(windowWidth_ > 0 && windowHeight_ > 0);
        SDL_SetWindowPosition(w, overMonitor ? monitor_->x + x : x, overMonitor ? monitor_->y + y : y);
        if (width > 0 && height > 0) SDL_SetWindowSize(w, width, height);
    }
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
}

LRESULT SdlWindowSystem::DefaultProcessing(const Message& message) {
    switch (message.message) {
    case WM_QUERYENDSESSION:
    case WM_POWERBROADCAST:
        return TRUE;
    case kResizeMessage:
        if (resizeHandler_ && window_ && message.hwnd == window_.get())
            resizeHandler_(static_cast<int32_t>(message.wParam), static_cast<int32_t>(message.lParam));
        return 0;
    case WM_SYSCOMMAND:
        if (!window_ || message.hwnd != window_.get()) return 0;
        if (message.wParam == SC_MINIMIZE) SDL_MinimizeWindow(window_->window);
        else if (message.wParam == SC_MAXIMIZE) SDL_MaximizeWindow(window_->window);
        else if (message.wParam == SC_RESTORE) SDL_RestoreWindow(window_->window);
        return 0;
    default:
        return 0;
    }
}

void SdlWindowSystem::MinimizeWindowByTitle(const std::string& utf8Title) {
    X11LauncherWindow::MinimizeByTitle(utf8Title);
}

void SdlWindowSystem::Translate(const void* event, std::vector<Message>& out) {
    SdlTranslationTarget target;
    target.window = window_.get();
    target.windowId = windowId_;
    target.signalEvent = signalEvent_;
    target.suspendEvent = suspendEvent_;
    const size_t before = out.size();
    TranslateSdlEvent(*static_cast<const SDL_Event*>(event), target, out);
    if (monitor_ && foreignWindow_ == 0)
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), FocusLoss), out.end());
    if (foreignWindow_ == 0 && windowWidth_ > 0 && windowHeight_ > 0) FollowNormalWindowSize(out, before);
    if (foreignWindow_ != 0)
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
                                 [](const Message& m) { return !HackHears(m); }),
                  out.end());
}

void SdlWindowSystem::FollowNormalWindowSize(std::vector<Message>& out, size_t from) {
    for (size_t i = from; i < out.size();) {
        Message& m = out[i];
        if (m.message != WM_WINDOWPOSCHANGING) {
            ++i;
            continue;
        }
        const int32_t width = m.windowPos.cx;
        const int32_t height = m.windowPos.cy;
        if (width <= 0 || height <= 0 || (width == windowWidth_ && height == windowHeight_)) {
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The window manager's size is the screen from now on.
        windowWidth_ = width;
        windowHeight_ = height;
        Message resize;
        resize.hwnd = m.hwnd;
        resize.message = kResizeMessage;
        resize.wParam = static_cast<WPARAM>(width);
        resize.lParam = static_cast<LPARAM>(height);
        m = resize;
        ++i;
    }
}

void SdlWindowSystem::PostForeignWindowLost(std::vector<Message>& out) {
    if (foreignLost_ || !window_) return;
    foreignLost_ = true;
    // The screen was taken away: the saver window ends as on a display change.
    Message m;
    m.hwnd = window_.get();
    m.message = WM_DISPLAYCHANGE;
    out.push_back(m);
}

void SdlWindowSystem::PollForeignSize(std::vector<Message>& out) {
    if (foreignWindow_ == 0 || !window_) return;
    if (ForeignWindowErrors::Lost()) {
        PostForeignWindowLost(out);
        return;
    }
    const uint64_t now = clock_.NowMilliseconds();
    if (now < nextSizePoll_) return;
    nextSizePoll_ = now + kSizePollPeriod;
    int width = 0, height = 0;
    if (!X11HackWindow::Size(XDisplay(), foreignWindow_, &width, &height)) {
        PostForeignWindowLost(out);
        return;
    }
    if (width <= 0 || height <= 0) return;
    if (width == foreignWidth_ && height == foreignHeight_) return;
    foreignWidth_ = width;
    foreignHeight_ = height;
    Message m;
    m.hwnd = window_.get();
    m.message = kResizeMessage;
    m.wParam = static_cast<WPARAM>(width);
    m.lParam = static_cast<LPARAM>(height);
    out.push_back(m);
}

void SdlWindowSystem::WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) {
    if (!ready_) return;
    const size_t before = out.size();
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(&event, out);
    PollForeignSize(out);
    // Events that mean nothing to the window (a key release, an exposure) wake the wait
    // but do not end it.
    while (out.size() == before) {
        const uint64_t now = clock_.NowMilliseconds();
        if (now >= deadlineMs) return;
        uint64_t wait = std::min(deadlineMs - now, kLongestWait);
        // A hack wakes for the next measurement of its window.
        if (foreignWindow_ != 0 && window_) wait = std::min(wait, nextSizePoll_ > now ? nextSizePoll_ - now : 1);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait))) {
            Translate(&event, out);
            while (SDL_PollEvent(&event)) Translate(&event, out);
        }
        PollForeignSize(out);
    }
}

void SdlWindowSystem::PostSuspendNotice() {
    if (!ready_ || suspendEvent_ == 0) return;
    SDL_Event event{};
    event.type = suspendEvent_;
    SDL_PushEvent(&event);
}

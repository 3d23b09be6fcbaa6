// The window system on SDL2: a desktop-full-screen (or, for trying out, a normal) window
// with an OpenGL surface, the pointer, SDL's events and the end signals as window
// messages, and the launcher lookup on X11.
//
// As an xscreensaver hack it draws into the daemon's window instead (UseForeignWindow):
// no input, no pointer changes, never top-most or full screen; the window's size is
// polled and a change reaches the saver window as kResizeMessage. When the daemon's
// window is gone (the size cannot be read, or an X error names it) the saver window hears
// WM_DISPLAYCHANGE once: the screen was taken away, and the saver ends through its one
// shut-down. No X error ends the process (see ForeignWindowErrors).
//
// A normal (trying-out) window that the window manager resizes or tiles is not taken
// away: its new size becomes the screen size and reaches the saver window as
// kResizeMessage too, so the show is laid out again. The full-screen window keeps the
// saver's rules (a foreign size ends it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlMonitors.h"

class SdlSignalWatcher;

class SdlWindowSystem final : public WindowSystem {
public:
    // Starts SDL's video. `windowWidth` × `windowHeight` asks for a normal window of that
    // size instead of the full screen (0 × 0: full screen). `clock` is the event loop's
    // clock and must outlive this object.
    SdlWindowSystem(const Clock& clock, int32_t windowWidth = 0, int32_t windowHeight = 0);
    ~SdlWindowSystem() override;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    // The message a hack's window hears when the daemon's window changed size; the
    // saver window passes it on to DefaultProcessing, which calls the resize handler.
    // wParam is the new width, lParam the new height, in pixels.
    static constexpr UINT kResizeMessage = 0x0005;
    // How often the daemon's window is measured, in milliseconds.
    static constexpr uint64_t kSizePollPeriod = 500;

    // Hack mode: CreateSaverWindow draws into the X window `xid`, which the daemon owns,
    // and the screen size is that window's size. Call before CreateSaverWindow.
    void UseForeignWindow(unsigned long xid);
    // One of several copies covering a monitor each: the saver window covers monitor
    // `index` (0-based; see SdlMonitors) and the screen size is that monitor's. The focus
    // moving between the copies' windows does not end any of them (only one can hold it).
    // False when there is no such monitor. Call before CreateSaverWindow.
    bool UseMonitor(int32_t index);
    // Called with the new size in pixels (main thread) when kResizeMessage is processed.
    void SetResizeHandler(std::function<void(int32_t, int32_t)> handler) { resizeHandler_ = std::move(handler); }

    // Whether SDL's video started; InitError says why not.
    bool Ready() const { return ready_; }
    const std::string& InitError() const { return initError_; }

    void GetScreenSize(int32_t& width, int32_t& height) override;
    HWND CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) override;
    void DestroyWindow(HWND window) override;
    void HidePointer() override;
    void ShowArrowPointer() override;
    void CapturePointer(HWND window) override;
    void SetTopMost(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) override;
    LRESULT DefaultProcessing(const Message& message) override;
    void MinimizeWindowByTitle(const std::string& utf8Title) override;
    void WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) override;

    // The system is about to suspend: the window hears WM_POWERBROADCAST with
    // PBT_APMSUSPEND. Any thread may call it; it wakes a waiting loop.
    void PostSuspendNotice();

private:
    void Translate(const void* event, std::vector<Message>& out);
    // Measures the daemon's window when the poll period is over; a new size is posted.
    void PollForeignSize(std::vector<Message>& out);
    void PostForeignWindowLost(std::vector<Message>& out);
    // A normal window: each proposed new size among out[from..] becomes the resize
    // message (and the screen size); the same size again is dropped.
    void FollowNormalWindowSize(std::vector<Message>& out, size_t from);
    // The saver window's Xlib Display* and window on X11; null and 0 elsewhere.
    void* XDisplay() const;
    unsigned long XWindow() const;

    const Clock& clock_;
    int32_t windowWidth_;
    int32_t windowHeight_;
    bool ready_ = false;
    std::string initError_;
    uint32_t signalEvent_ = 0;
    uint32_t suspendEvent_ = 0;
    std::unique_ptr<SdlSignalWatcher> signals_;
    std::unique_ptr<NativeWindow> window_;  // the saver window while it exists
    uint32_t windowId_ = 0;
    bool fullScreen_ = false;  // the saver window covers its display
    void* arrow_ = nullptr;  // the system arrow cursor, made when first shown
    unsigned long foreignWindow_ = 0;
    int32_t foreignWidth_ = 0;
    int32_t foreignHeight_ = 0;
    uint64_t nextSizePoll_ = 0;
    bool foreignLost_ = false;
    std::function<void(int32_t, int32_t)> resizeHandler_;
    std::optional<SdlMonitorPlace> monitor_;
};

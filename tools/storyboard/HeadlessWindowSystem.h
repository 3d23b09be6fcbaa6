// The storyboard's window system: one off-screen OpenGL window of the chosen screen
// size (or, on request, one shown on the X display), no input, and a virtual clock that
// jumps to each deadline instead of waiting.
#pragma once

#include <memory>
#include <string>

#include "app/VirtualClock.h"
#include "platform/WindowSystem.h"

class GlOffscreenWindow;

class HeadlessWindowSystem final : public WindowSystem {
public:
    // `onDisplay`: the window is shown on the X display of $DISPLAY.
    HeadlessWindowSystem(VirtualClock& clock, int32_t width, int32_t height, bool onDisplay = false);
    ~HeadlessWindowSystem() override;

    void GetScreenSize(int32_t& width, int32_t& height) override;
    HWND CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) override;
    void DestroyWindow(HWND window) override;
    void HidePointer() override {}
    void ShowArrowPointer() override {}
    void CapturePointer(HWND) override {}
    void SetTopMost(HWND, int32_t, int32_t, int32_t, int32_t) override {}
    // A session that may end, a suspend query that is let through; nothing else answers.
    LRESULT DefaultProcessing(const Message& message) override;
    // There is no launcher here.
    void MinimizeWindowByTitle(const std::string&) override {}
    // No events ever arrive: the clock moves to the deadline.
    void WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) override;

    // Why the window could not be made, when it could not.
    const std::string& Error() const { return error_; }
    // The saver's window; null when there is none.
    HWND Window() const;

private:
    VirtualClock& clock_;
    int32_t width_;
    int32_t height_;
    bool onDisplay_;
    std::unique_ptr<GlOffscreenWindow> window_;
    std::string error_;
};

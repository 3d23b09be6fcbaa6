// The saver window's end handed to the desktop: a window system that passes everything
// to another and adds two things.
// - The show time: once the window has been shown `showSeconds`, the window hears
//   WM_CLOSE, and when it goes the desktop is asked to blank (and so to lock as its own
//   settings say): the screen goes back to the desktop.
// - The lock at the end: when the person ended the show (not an end signal, not the
//   power timer) and the lock rule says so, the session is locked before the window goes,
//   and the window stays until the lock is confirmed or kConfirmLimitMs have passed.
// The desktop is reached only when one of these is due (made then by `desktop`). Main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/DesktopRules.h"
#include "platform/Clock.h"
#include "platform/DesktopSession.h"
#include "platform/WindowSystem.h"

class ShowHandOver final : public WindowSystem {
public:
    // The longest wait for the lock to be confirmed, and between two looks, in ms.
    static constexpr uint32_t kConfirmLimitMs = 2000;
    static constexpr uint32_t kConfirmPollMs = 100;

    struct Options {
        // 0: the show lasts until the person ends it.
        int32_t showSeconds = 0;
        LockChoice lock = LockChoice::AsDesktop;
        // Seconds the session had been idle when the show started.
        int64_t idleAtStart = 0;
        // Makes the desktop's blank and lock when first needed; may give null.
        std::function<std::unique_ptr<DesktopSession>()> desktop;
        // Whether the window's end is the person's (Escape, its button, the screen taken
        // away): asked when the window goes.
        std::function<bool()> personEnded;
        // Waits `ms` milliseconds (the real or a virtual clock).
        std::function<void(uint32_t ms)> sleep;
        // Hears what was done (--verbose) and what failed (always); either may be empty.
        std::function<void(const std::string&)> report;
        std::function<void(const std::string&)> warn;
    };

    // `inner` and `clock` must outlive this object.
    ShowHandOver(WindowSystem& inner, const Clock& clock, Options options);
    ~ShowHandOver() override;

    void GetScreenSize(int32_t& width, int32_t& height) override { inner_.GetScreenSize(width, height); }
    HWND CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) override;
    void DestroyWindow(HWND window) override;
    void HidePointer() override { inner_.HidePointer(); }
    void ShowArrowPointer() override { inner_.ShowArrowPointer(); }
    void CapturePointer(HWND window) override { inner_.CapturePointer(window); }
    void SetTopMost(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) override {
        inner_.SetTopMost(window, x, y, width, height);
    }
    LRESULT DefaultProcessing(const Message& message) override { return inner_.DefaultProcessing(message); }
    void MinimizeWindowByTitle(const std::string& utf8Title) override { inner_.MinimizeWindowByTitle(utf8Title); }
    void WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) override;

private:
    void HandOver();
    DesktopSession* Desktop();
    void Report(const std::string& line) const;
    void Warn(const std::string& line) const;

    WindowSystem& inner_;
    const Clock& clock_;
    Options options_;
    std::unique_ptr<DesktopSession> desktop_;
    bool desktopMade_ = false;
    HWND window_ = nullptr;
    uint64_t shownAt_ = 0;
    bool timeEnded_ = false;
};

// The window system on SDL2: a desktop-full-screen (or, for trying out, a normal) window
// with an OpenGL surface, the pointer, SDL's events and the end signals as window
// messages, and the launcher lookup on X11.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowSystem.h"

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
    void* arrow_ = nullptr;  // the system arrow cursor, made when first shown
};

// The saver window: the one full-screen top-most window of saver mode. It receives all
// input, owns the window timers and the scene clock, starts every subsystem in order
// (StartSaver) and shuts them down in order when it is destroyed. Input only shows the
// pointer and highlights the on-screen button; Escape, a click released on the button,
// and anything that takes the screen away close the window.
#pragma once

#include <cstdint>

#include "app/EventLoop.h"
#include "app/SaverApp.h"
#include "app/SaverWindowServices.h"
#include "app/WindowMessages.h"
#include "platform/WinTypes.h"

class SaverWindow final : public SaverModeWindow, public MessageTarget {
public:
    static constexpr const char* kTitle = "LUMO Brivane screen saver";
    static constexpr const char* kMusicFile = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\teempo_150.mp3";
    static constexpr const char* kMusicSetting = "background music";
    static constexpr int32_t kMusicVolume = -2000;  // hundredths of a decibel
    // Timer periods in milliseconds.
    static constexpr uint32_t kAnimationPeriod = 50;
    static constexpr uint32_t kFramePeriod = 49;
    static constexpr uint32_t kIdlePeriod = 10;
    static constexpr uint32_t kPointerPeriod = 10000;
    // Half sizes of the button's click box in pixels.
    static constexpr int32_t kClickHalfWidth = 104;
    static constexpr int32_t kClickHalfHeight = 25;

    // `app` receives the power action when the window is destroyed; it must outlive the
    // window.
    SaverWindow(SaverApp& app, const SaverWindowServices& services);
    // Destroys the window if it still exists (running the shut-down sequence).
    ~SaverWindow() override;
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    // Creates the window and starts every subsystem in order; TRUE when the window was
    // created (a failed device set-up answers FALSE; a missing scene script closes the
    // window once the message loop runs).
    BOOL StartSaver() override;
    int32_t PowerAction() const override { return powerAction; }
    // The idle pass: draws the frame that the frame timer asked for and polls the music;
    // after the first frame it first opens the music file and sets its volume.
    void RenderRequestedFrame() override;

    // Reads the screen size and sets the resolution class and the button centre.
    void ApplyScreenLayout();

    // Handles one message for this window; returns the answer.
    LRESULT WindowProc(const Message& message) override;

    // The window, or null before it is created and after it is destroyed.
    HWND GetSafeHwnd() const { return hwnd_; }
    // Destroys the window: the shut-down sequence runs, then the window goes.
    void DestroyWindow();

    // Fields, in their declared order.
    int32_t lastMouseX = -1;
    int32_t lastMouseY = -1;
    BOOL musicEnabled = 0;
    BOOL standbyRequested = 0;
    int32_t powerAction = 0;
    int32_t screenHeight = 0;
    int32_t screenWidth = 0;
    int32_t layoutClass = 3;
    BOOL buttonPressed = 0;
    BOOL buttonHover = 0;
    int32_t buttonY = 0;
    int32_t buttonX = 0;
    BOOL pointerVisible = 0;
    double sceneTime = 0.0;
    float tickCount = 0.0f;
    BOOL renderRequested = 1;

private:
    LRESULT Default(const Message& message);
    void PostClose();
    void SetTimer(UINT id, uint32_t periodMs);
    void KillTimer(UINT id);
    void ShowPointer();
    bool InClickBox(int32_t x, int32_t y) const;
    bool InHoverBox(int32_t x, int32_t y) const;

    void OnMouseMove(int32_t x, int32_t y);
    void OnTimer(UINT id);
    void OnSceneTimer();
    // The power check: music stopped; the saver ends for the transition unless something
    // holds the system awake, in which case the music runs again and the timer stays.
    void OnPowerTimer(UINT id);
    void OnDestroy(const Message& message);

    SaverApp& app_;
    WindowSystem& windows_;
    EventLoop& loop_;
    SceneEngineOperations& engine_;
    PowerPolicy& power_;
    SettingsReader& settings_;
    MusicPlayerFactory& music_;
    HWND hwnd_ = nullptr;
    bool destroying_ = false;
    // The music player was made at start and its file is still to be opened.
    bool musicOpenPending_ = false;
};

// The window system as the saver window needs it: one top-level window with an OpenGL
// surface, the pointer, the screen size, the launcher lookup, and the events of the
// window and the session turned into window messages.
//
// Everything here is called on the main thread. Sizes and coordinates are in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/WindowMessages.h"
#include "platform/WinTypes.h"

class WindowSystem {
public:
    // A deadline that never comes: wait until an event arrives.
    static constexpr uint64_t kNoDeadline = UINT64_MAX;

    virtual ~WindowSystem() = default;

    // The screen size: the desktop of the first display, or the size of the trying-out
    // window when the window system was set up with one.
    virtual void GetScreenSize(int32_t& width, int32_t& height) = 0;

    // Creates the visible saver window titled `utf8Title`, `width` × `height` at (0, 0),
    // able to carry an OpenGL context: full screen on the desktop, or a normal window
    // when the window system was set up with a trying-out size. Null when it cannot be
    // created. The window system owns the window until DestroyWindow.
    virtual HWND CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) = 0;
    // Destroys a window made by CreateSaverWindow. Events for it are no longer reported.
    virtual void DestroyWindow(HWND window) = 0;

    // The pointer inside the saver window: hidden, or the system's arrow.
    virtual void HidePointer() = 0;
    virtual void ShowArrowPointer() = 0;
    // Sends all pointer input to `window`.
    virtual void CapturePointer(HWND window) = 0;
    // Makes `window` top-most, places it at (x, y) with the given size and shows it.
    virtual void SetTopMost(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    // The window system's own handling of `message`, for a window that passes a message
    // on; returns the answer (TRUE for WM_QUERYENDSESSION when the session may end).
    virtual LRESULT DefaultProcessing(const Message& message) = 0;

    // Asks the window manager to minimise the top-level window titled `utf8Title`, when
    // one exists; does nothing otherwise.
    virtual void MinimizeWindowByTitle(const std::string& utf8Title) = 0;

    // Appends the messages of the events that arrived to `out`. Waits until at least one
    // message is there or the event loop's clock reaches `deadlineMs`; a deadline that
    // has passed only collects what is already there.
    virtual void WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) = 0;
};

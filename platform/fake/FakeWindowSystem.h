// Window system for tests and the storyboard: a settable screen, windows that exist
// only as handles, the pointer state, events scripted at moments of a virtual clock,
// and a record of every call.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/VirtualClock.h"
#include "platform/WindowSystem.h"
#include "platform/fake/CallLog.h"

class FakeWindowSystem final : public WindowSystem {
public:
    // `clock` moves forward while the event loop waits; `log`, when given, receives every
    // call too. Both must outlive the fake.
    explicit FakeWindowSystem(VirtualClock& clock, CallLog* log = nullptr);

    void GetScreenSize(int32_t& width, int32_t& height) override;
    HWND CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) override;
    void DestroyWindow(HWND window) override;
    void HidePointer() override;
    void ShowArrowPointer() override;
    void CapturePointer(HWND window) override;
    void SetTopMost(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) override;
    LRESULT DefaultProcessing(const Message& message) override;
    void MinimizeWindowByTitle(const std::string& utf8Title) override;
    // Delivers the scripted events due by now; while none is there, moves the clock to
    // the next scripted event or to the deadline, whichever comes first.
    void WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) override;

    // Scripts `message` to arrive when the clock reaches `atMs`; a null hwnd means the
    // saver window that exists then (the event is dropped when there is none).
    void Schedule(uint64_t atMs, const Message& message);
    // Shorthands for scripted input.
    void ScheduleKey(uint64_t atMs, WPARAM virtualKey, bool withAlt = false);
    void ScheduleMouse(uint64_t atMs, UINT message, int32_t x, int32_t y);

    // Settable behaviour.
    int32_t screenWidth = 1024;
    int32_t screenHeight = 768;
    bool failCreate = false;
    LRESULT queryEndSessionAnswer = TRUE;

    // State.
    HWND window = nullptr;  // the saver window while it exists
    std::string windowTitle;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    bool pointerShown = true;  // the desktop shows the pointer until told otherwise
    bool captured = false;
    bool topMost = false;
    std::vector<std::string> minimizedTitles;
    // Messages handed to DefaultProcessing, in order.
    std::vector<Message> defaultProcessed;
    // "HidePointer", "CreateSaverWindow 1024x768", "DefaultProcessing WM_KEYDOWN", ...
    std::vector<std::string> calls;
    // How often WaitForEvents was asked to wait (deadline in the future).
    int waits = 0;

private:
    void Record(const std::string& call);

    VirtualClock& clock_;
    CallLog* log_;
    std::multimap<uint64_t, Message> scripted_;
    std::deque<int> handles_;  // each window's handle is the address of one element
};

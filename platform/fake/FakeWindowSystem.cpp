/*
 * Plays the window system against a virtual clock. Tests schedule messages at chosen times, and
 * WaitForEvents jumps the clock forward and delivers them instead of sleeping. One window at a
 * time is the current one; DestroyWindow, CapturePointer and SetTopMost are recorded for any
 * handle but change state only for that window.
 */
#include "platform/fake/FakeWindowSystem.h"

FakeWindowSystem::FakeWindowSystem(VirtualClock& clock, CallLog* log) : clock_(clock), log_(log) {}

void FakeWindowSystem::Record(const std::string& call) {
    calls.push_back(call);
    if (log_) log_->Add(call);
}

void FakeWindowSystem::GetScreenSize(int32_t& width, int32_t& height) {
    width = screenWidth;
    height = screenHeight;
    Record("GetScreenSize");
}

HWND FakeWindowSystem::CreateSaverWindow(const std::string& utf8Title, int32_t width, int32_t height) {
    Record("CreateSaverWindow " + std::to_string(width) + "x" + std::to_string(height));
    if (failCreate) return nullptr;
    handles_.push_back(static_cast<int>(handles_.size()));
    // The address of a deque element serves as a unique handle. Adding to the end of a deque does
    // not move its elements, so earlier handles keep their addresses; a vector could move them as
    // it grows.
    window = reinterpret_cast<HWND>(&handles_.back());
    windowTitle = utf8Title;
    windowWidth = width;
    windowHeight = height;
    return window;
}

void FakeWindowSystem::DestroyWindow(HWND hwnd) {
    Record("DestroyWindow");
    if (hwnd == window) {
        window = nullptr;
        captured = false;
        topMost = false;
    }
}

void FakeWindowSystem::HidePointer() {
    Record("HidePointer");
    pointerShown = false;
}

void FakeWindowSystem::ShowArrowPointer() {
    Record("ShowArrowPointer");
    pointerShown = true;
}

void FakeWindowSystem::CapturePointer(HWND hwnd) {
    Record("CapturePointer");
    if (hwnd && hwnd == window) captured = true;
}

void FakeWindowSystem::SetTopMost(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height) {
    Record("SetTopMost " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
           std::to_string(height));
    if (hwnd && hwnd == window) {
        topMost = true;
        windowWidth = width;
        windowHeight = height;
    }
}

LRESULT FakeWindowSystem::DefaultProcessing(const Message& message) {
    Record("DefaultProcessing " + MessageName(message.message));
    defaultProcessed.push_back(message);
    switch (message.message) {
    // The answer is settable so that a test can have the default processing refuse the end of the
    // session.
    case WM_QUERYENDSESSION: return queryEndSessionAnswer;
    case WM_POWERBROADCAST: return TRUE;
    default: return 0;
    }
}

void FakeWindowSystem::MinimizeWindowByTitle(const std::string& utf8Title) {
    Record("MinimizeWindowByTitle " + utf8Title);
    minimizedTitles.push_back(utf8Title);
}

void FakeWindowSystem::WaitForEvents(uint64_t deadlineMs, std::vector<Message>& out) {
    const uint64_t now = clock_.NowMilliseconds();
    // The clock moves only when nothing is due yet. At time 100 with a deadline of 500 and an
    // event at 300, it goes to 300 and the event is delivered; without the event it goes to 500.
    if (deadlineMs > now && (scripted_.empty() || scripted_.begin()->first > now)) {
        ++waits;
        uint64_t until = deadlineMs;
        if (!scripted_.empty() && scripted_.begin()->first < until) until = scripted_.begin()->first;
        // A wait without deadline and without script would never end: it returns at once.
        if (until != kNoDeadline) clock_.AdvanceTo(until);
    }
    // The clock is read again because it may just have moved. Events come out by time, and those
    // with the same time in the order they were scheduled.
    while (!scripted_.empty() && scripted_.begin()->first <= clock_.NowMilliseconds()) {
        Message m = scripted_.begin()->second;
        scripted_.erase(scripted_.begin());
        if (!m.hwnd) m.hwnd = window;
        if (m.hwnd) out.push_back(m);
    }
}

void FakeWindowSystem::Schedule(uint64_t atMs, const Message& message) { scripted_.emplace(atMs, message); }

void FakeWindowSystem::ScheduleKey(uint64_t atMs, WPARAM virtualKey, bool withAlt) {
    Message m;
    m.message = withAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.wParam = virtualKey;
    // Laid out as Windows does for key messages: the low bits hold a repeat count of 1, and bit 29
    // says that Alt is down.
    m.lParam = withAlt ? (LPARAM{1} | (LPARAM{1} << 29)) : LPARAM{1};
    Schedule(atMs, m);
}

void FakeWindowSystem::ScheduleMouse(uint64_t atMs, UINT message, int32_t x, int32_t y) {
    Message m;
    m.message = message;
    // Packs x into the low 16 bits and y into the high 16 bits, so (3, 2) becomes 0x00020003.
    m.lParam = MAKELPARAM(x, y);
    Schedule(atMs, m);
}

/*
 * Gives the saver one GL window at a time and jumps the shared clock wherever a real window system
 * would sleep.
 */
#include "tools/storyboard/HeadlessWindowSystem.h"

#include "platform/gl/GlOffscreenWindow.h"

HeadlessWindowSystem::HeadlessWindowSystem(VirtualClock& clock, int32_t width, int32_t height, bool onDisplay)
    : clock_(clock), width_(width), height_(height), onDisplay_(onDisplay) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

void HeadlessWindowSystem::GetScreenSize(int32_t& width, int32_t& height) {
    width = width_;
    height = height_;
}

HWND HeadlessWindowSystem::CreateSaverWindow(const std::string&, int32_t width, int32_t height) {
    // A second window is refused while the first lives; neither this refusal nor a bad size sets
    // the error text.
    if (window_ || width <= 0 || height <= 0) return nullptr;
    window_ = GlOffscreenWindow::Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), &error_,
                                        onDisplay_ ? GlOffscreenWindow::Place::Display
                                                   : GlOffscreenWindow::Place::Offscreen);
    return window_ ? window_->Handle() : nullptr;
}

HWND HeadlessWindowSystem::Window() const { return window_ ? window_->Handle() : nullptr; }

void HeadlessWindowSystem::DestroyWindow(HWND window) {
    // A handle that is not the current window's is ignored.
    if (window_ && window == window_->Handle()) window_.reset();
}

LRESULT HeadlessWindowSystem::DefaultProcessing(const Message& message) {
    switch (message.message) {
    case WM_QUERYENDSESSION:
    case WM_POWERBROADCAST: return TRUE;
    default: return 0;
    }
}

void HeadlessWindowSystem::WaitForEvents(uint64_t deadlineMs, std::vector<Message>&) {
    // With no deadline the clock stays put and the call returns at once, so the caller must not
    // count on time having passed.
    if (deadlineMs != kNoDeadline) clock_.AdvanceTo(deadlineMs);
}

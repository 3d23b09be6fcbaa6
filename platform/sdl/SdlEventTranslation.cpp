/*
 * Turns one SDL event into zero or more window messages, appended to the caller's vector. The
 * entry point at the end first checks for a window, then for the two event types registered at run
 * time, and only then switches over SDL's own types, with helpers for window, key and button
 * events. Window and input events are matched against the target's window id; signal, suspend and
 * display events are not. Nothing is stored between calls, but held modifiers and buttons are
 * partly read from SDL's current state.
 */
#include "platform/sdl/SdlEventTranslation.h"

#include <SDL.h>

#include "platform/sdl/SdlKeyMap.h"

namespace {

Message For(const SdlTranslationTarget& target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    Message m;
    m.hwnd = target.window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Buttons and keys held, as the mouse messages report them.
WPARAM MouseKeys(uint32_t buttons) {
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    const SDL_Keymod mod = SDL_GetModState();
    // Each KMOD mask covers the left and the right key, so either one sets the flag.
    if (mod & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mod & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
}

void TranslateWindowEvent(const SDL_WindowEvent& e, const SdlTranslationTarget& target, std::vector<Message>& out) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_HIDDEN:
        out.push_back(For(target, WM_ACTIVATE, WA_INACTIVE));
        out.push_back(For(target, WM_KILLFOCUS));
        break;
    case SDL_WINDOWEVENT_RESIZED: {
        // The new size travels in windowPos, not in wParam or lParam.
        // SdlWindowSystem::FollowNormalWindowSize reads it there and, for a normal window,
        // replaces this message with its resize message.
        Message m = For(target, WM_WINDOWPOSCHANGING);
        m.windowPos.cx = e.data1;
        m.windowPos.cy = e.data2;
        out.push_back(m);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(For(target, WM_SYSCOMMAND, SC_CLOSE));
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& e, const SdlTranslationTarget& target, std::vector<Message>& out) {
    const bool down = e.type == SDL_KEYDOWN;
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    // Repeat count 1, the scan code, the Alt flag, the previous state and the transition.
    uint64_t bits = 1u | ((static_cast<uint64_t>(e.keysym.scancode) & 0xFFu) << 16);
    if (alt) bits |= 1u << 29;
    // A release always counts as previously down; a press does only when it is a repeat. With scan
    // code 4 and no Alt, the first press gives 0x00040001, a repeat 0x40040001 and the release
    // 0xC0040001.
    if (!down || e.repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(For(target, message, VirtualKeyOf(e.keysym), static_cast<LPARAM>(bits)));
}

void TranslateButton(const SDL_MouseButtonEvent& e, const SdlTranslationTarget& target, std::vector<Message>& out) {
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; break;
    }
    // A button event carries no mask of the other buttons held, so SDL is asked for it; a motion
    // event brings its own. The position is packed as two 16-bit halves, x low and y high: (300,
    // 200) becomes 0x00C8012C.
    out.push_back(For(target, message, MouseKeys(SDL_GetMouseState(nullptr, nullptr)), MAKELPARAM(e.x, e.y)));
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event, const SdlTranslationTarget& target, std::vector<Message>& out) {
    if (!target.window) return;
    // The type is known only at run time, so it cannot be a case label. The test against 0 keeps
    // an unregistered type from matching an event whose type is 0.
    if (target.signalEvent != 0 && event.type == target.signalEvent) {
        // A request to end (SIGTERM, SIGHUP, SIGINT) is a query to end the session.
        out.push_back(For(target, WM_QUERYENDSESSION, 0, 0));
        return;
    }
    if (target.suspendEvent != 0 && event.type == target.suspendEvent) {
        out.push_back(For(target, WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == target.windowId) TranslateWindowEvent(event.window, target, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keys with window id 0, which SDL reports when no window of its own has the keyboard
        // focus, are accepted too; buttons and motion need an exact match.
        if (event.key.windowID == target.windowId || event.key.windowID == 0) TranslateKey(event.key, target, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == target.windowId) TranslateButton(event.button, target, out);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == target.windowId)
            out.push_back(For(target, WM_MOUSEMOVE, MouseKeys(event.motion.state), MAKELPARAM(event.motion.x, event.motion.y)));
        break;
    case SDL_DISPLAYEVENT:
        if (event.display.event == SDL_DISPLAYEVENT_CONNECTED || event.display.event == SDL_DISPLAYEVENT_DISCONNECTED ||
            event.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
            // The size is that of display 0, whichever display the event names. If it cannot be
            // read, the message still goes out, with size 0.
            SDL_DisplayMode mode{};
            LPARAM size = 0;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0) size = MAKELPARAM(mode.w, mode.h);
            out.push_back(For(target, WM_DISPLAYCHANGE, 32, size));
        }
        break;
    default:
        break;
    }
}

// SDL events as the saver window's messages.
#pragma once

#include <cstdint>
#include <vector>

#include "app/WindowMessages.h"
#include "platform/WinTypes.h"

union SDL_Event;

struct SdlTranslationTarget {
    HWND window = nullptr;    // the saver window; null drops every event
    uint32_t windowId = 0;    // its SDL window id
    uint32_t signalEvent = 0; // the event type that carries a caught signal (0: none)
    uint32_t suspendEvent = 0; // the event type that announces a suspend (0: none)
};

// Appends the messages `event` stands for to `out` (none for events the window does not
// hear about):
// - focus lost or window hidden: WM_ACTIVATE (WA_INACTIVE), then WM_KILLFOCUS;
// - keys: WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held, with
//   the virtual-key code;
// - buttons and motion: the mouse messages with the window coordinates;
// - a display connected, disconnected or turned: WM_DISPLAYCHANGE;
// - the window resized: WM_WINDOWPOSCHANGING with the new size;
// - the window manager's close request: WM_SYSCOMMAND with SC_CLOSE;
// - a caught signal: WM_QUERYENDSESSION;
// - the system about to suspend: WM_POWERBROADCAST with PBT_APMSUSPEND.
void TranslateSdlEvent(const SDL_Event& event, const SdlTranslationTarget& target, std::vector<Message>& out);

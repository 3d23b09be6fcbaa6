/*
 * Maps a message number to its constant's name through a switch, and formats numbers the switch
 * does not list as hex.
 */
#include "app/WindowMessages.h"

#include <cstdio>

std::string MessageName(UINT message) {
    switch (message) {
// The macro makes the case label and the text from one token, so the two cannot differ. Listing
// two constants of equal value would not compile, as case labels must be unique.
#define LUMO_NAME(m) \
    case m: return #m;
        LUMO_NAME(WM_NULL)
        LUMO_NAME(WM_DESTROY)
        LUMO_NAME(WM_ACTIVATE)
        LUMO_NAME(WM_SETFOCUS)
        LUMO_NAME(WM_KILLFOCUS)
        LUMO_NAME(WM_PAINT)
        LUMO_NAME(WM_CLOSE)
        LUMO_NAME(WM_QUERYENDSESSION)
        LUMO_NAME(WM_QUIT)
        LUMO_NAME(WM_ACTIVATEAPP)
        LUMO_NAME(WM_DRAWITEM)
        LUMO_NAME(WM_WINDOWPOSCHANGING)
        LUMO_NAME(WM_DISPLAYCHANGE)
        LUMO_NAME(WM_NCACTIVATE)
        LUMO_NAME(WM_KEYDOWN)
        LUMO_NAME(WM_KEYUP)
        LUMO_NAME(WM_SYSKEYDOWN)
        LUMO_NAME(WM_SYSKEYUP)
        LUMO_NAME(WM_SYSCOMMAND)
        LUMO_NAME(WM_TIMER)
        LUMO_NAME(WM_MOUSEMOVE)
        LUMO_NAME(WM_LBUTTONDOWN)
        LUMO_NAME(WM_LBUTTONUP)
        LUMO_NAME(WM_RBUTTONDOWN)
        LUMO_NAME(WM_RBUTTONUP)
        LUMO_NAME(WM_MBUTTONDOWN)
        LUMO_NAME(WM_MBUTTONUP)
        LUMO_NAME(WM_XBUTTONDOWN)
        LUMO_NAME(WM_XBUTTONUP)
        LUMO_NAME(WM_CAPTURECHANGED)
        LUMO_NAME(WM_POWERBROADCAST)
#undef LUMO_NAME
    default: break;
    }
    // The longest text, 0xFFFFFFFF, takes 11 bytes with its terminator. Short numbers are padded
    // to four digits: 3 gives 0x0003.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(message));
    return buffer;
}

// The window messages the saver window receives, with their parameters, and the
// constants that go with them (window activation states, virtual keys, system commands,
// power events, timer ids). The values are the classic window-system ones, so that the
// decisions read as they were designed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;

// WM_ACTIVATE: the new state in the low word of wParam.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// Mouse messages: the buttons held, in wParam.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual-key codes (wParam of the key messages).
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;  // Alt
inline constexpr WPARAM VK_PAUSE = 0x13;
inline constexpr WPARAM VK_CAPITAL = 0x14;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_SNAPSHOT = 0x2C;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_LWIN = 0x5B;
inline constexpr WPARAM VK_RWIN = 0x5C;
inline constexpr WPARAM VK_APPS = 0x5D;
inline constexpr WPARAM VK_NUMPAD0 = 0x60;
inline constexpr WPARAM VK_MULTIPLY = 0x6A;
inline constexpr WPARAM VK_ADD = 0x6B;
inline constexpr WPARAM VK_SUBTRACT = 0x6D;
inline constexpr WPARAM VK_DECIMAL = 0x6E;
inline constexpr WPARAM VK_DIVIDE = 0x6F;
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F4 = 0x73;
inline constexpr WPARAM VK_F10 = 0x79;
inline constexpr WPARAM VK_F12 = 0x7B;
inline constexpr WPARAM VK_NUMLOCK = 0x90;
inline constexpr WPARAM VK_SCROLL = 0x91;
inline constexpr WPARAM VK_OEM_1 = 0xBA;       // ;:
inline constexpr WPARAM VK_OEM_PLUS = 0xBB;    // =+
inline constexpr WPARAM VK_OEM_COMMA = 0xBC;
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;
inline constexpr WPARAM VK_OEM_PERIOD = 0xBE;
inline constexpr WPARAM VK_OEM_2 = 0xBF;       // /?
inline constexpr WPARAM VK_OEM_3 = 0xC0;       // `~
inline constexpr WPARAM VK_OEM_4 = 0xDB;       // [{
inline constexpr WPARAM VK_OEM_5 = 0xDC;       // \|
inline constexpr WPARAM VK_OEM_6 = 0xDD;       // ]}
inline constexpr WPARAM VK_OEM_7 = 0xDE;       // '"
inline constexpr WPARAM VK_OEM_102 = 0xE2;     // the extra key of European keyboards
inline constexpr WPARAM VK_UNKNOWN = 0xFF;     // a key without a code of its own

// WM_SYSCOMMAND commands (wParam).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_POWERBROADCAST events (wParam).
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0;
inline constexpr WPARAM PBT_APMQUERYSTANDBY = 0x1;
inline constexpr WPARAM PBT_APMQUERYSUSPENDFAILED = 0x2;
inline constexpr WPARAM PBT_APMQUERYSTANDBYFAILED = 0x3;
inline constexpr WPARAM PBT_APMSUSPEND = 0x4;
inline constexpr WPARAM PBT_APMSTANDBY = 0x5;
inline constexpr WPARAM PBT_APMRESUMECRITICAL = 0x6;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x7;
inline constexpr WPARAM PBT_APMRESUMESTANDBY = 0x8;
inline constexpr WPARAM PBT_APMBATTERYLOW = 0x9;
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0xA;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x12;

// WM_QUERYENDSESSION: why the session ends (lParam); 0 is a shut-down.
inline constexpr LPARAM ENDSESSION_LOGOFF = static_cast<LPARAM>(0x80000000u);

// Window timers of the saver window.
inline constexpr UINT ANIMATION_TIMER = 1;
inline constexpr UINT IDLE_TIMER = 9;
inline constexpr UINT SCENE_TIMER = 10;
inline constexpr UINT POINTER_TIMER = 20;
inline constexpr UINT FRAME_TIMER = 22;
inline constexpr UINT STANDBY_TIMER = 23;
inline constexpr UINT HIBERNATE_TIMER = 24;

// The proposed placement that WM_WINDOWPOSCHANGING carries.
struct WINDOWPOS {
    int32_t x = 0;
    int32_t y = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    UINT flags = 0;
};

// One message for a window. WM_WINDOWPOSCHANGING carries its proposal in `windowPos`
// (the message is never queued for long, but a value keeps it safe when it is).
struct Message {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    WINDOWPOS windowPos;
};

// Pointer coordinates packed as the mouse messages carry them: x in the low 16 bits,
// y in the next 16, each a signed 16-bit value (coordinates outside the window may be
// negative while the pointer is captured).
inline constexpr LPARAM MAKELPARAM(int32_t low, int32_t high) {
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(low))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
inline constexpr int32_t GET_X_LPARAM(LPARAM lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(lParam) & 0xFFFFu));
}
inline constexpr int32_t GET_Y_LPARAM(LPARAM lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint64_t>(lParam) >> 16) & 0xFFFFu));
}
inline constexpr uint32_t LOWORD(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFFu); }

// The message's name, for logs and test output ("WM_CLOSE"), or its number in hex.
std::string MessageName(UINT message);

// The X server's own screen saver on the display of $DISPLAY: its timeout
// (XGetScreenSaver) and whether it is on (the MIT-SCREEN-SAVER extension). Each call
// opens the display and closes it again. Main thread.
#pragma once

#include <cstdint>
#include <optional>

class ScreenSaverServer final {
public:
    enum class State {
        NoDisplay,    // $DISPLAY unset or the display cannot be opened
        NoExtension,  // the server lacks MIT-SCREEN-SAVER
        Off,          // not saving (or disabled)
        On,           // the screen is being saved
    };

    // The server's screen-saver timeout in seconds (0: disabled); nullopt without a
    // display.
    static std::optional<int32_t> Timeout();
    static State Query();
};

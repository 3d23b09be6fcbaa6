#include "platform/sdl/SdlMonitors.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/X11Monitors.h"

namespace {

// SDL takes X11 when $DISPLAY is set, unless $SDL_VIDEODRIVER names another driver.
bool OnX11() {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return display && *display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

}  // namespace

int32_t SdlMonitors::Count() {
    if (OnX11()) {
        const auto monitors = X11Monitors::List();
        return monitors.empty() ? 1 : static_cast<int32_t>(monitors.size());
    }
    const bool running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!running) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Counting monitors protects no show: SDL's video start would otherwise inhibit
        // the desktop's screen saver and release it a moment later, which resets the
        // session's idle time (GNOME, KDE).
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    }
    const int count = SDL_GetNumVideoDisplays();
    if (!running) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return count > 0 ? count : 1;
}

std::optional<SdlMonitorPlace> SdlMonitors::Place(int32_t index) {
    if (index < 0) return std::nullopt;
    const int displays = SDL_GetNumVideoDisplays();
    const char* driver = SDL_GetCurrentVideoDriver();
    SdlMonitorPlace place;
    if (driver && std::strcmp(driver, "x11") == 0) {
        const auto monitors = X11Monitors::List();
        if (static_cast<size_t>(index) >= monitors.size()) {
            // No monitor list: the one screen is monitor 0.
            if (!monitors.empty() || index != 0 || displays < 1) return std::nullopt;
        } else {
            const MonitorRect& rect = monitors[static_cast<size_t>(index)];
            place = {false, 0, rect.x, rect.y, rect.width, rect.height};
            for (int d = 0; d < displays; ++d) {
                SDL_Rect bounds;
                if (SDL_GetDisplayBounds(d, &bounds) == 0 && bounds.x == rect.x && bounds.y == rect.y &&
                    bounds.w == rect.width && bounds.h == rect.height) {
                    place.fullScreen = true;
                    place.display = d;
                    break;
                }
            }
            return place;
        }
    }
    if (index >= displays) return std::nullopt;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) return std::nullopt;
    return SdlMonitorPlace{true, index, bounds.x, bounds.y, bounds.w, bounds.h};
}

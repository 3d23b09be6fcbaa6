/*
 * Makes a window that OpenGL can draw to, on a driver picked by place, and ties SDL's video
 * subsystem to its lifetime. Create starts the subsystem once for each object and the destructor
 * ends it once.
 */
#include "platform/gl/GlOffscreenWindow.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/SdlNativeWindow.h"

GlOffscreenWindow::GlOffscreenWindow() : window_(std::make_unique<NativeWindow>()) {}

std::unique_ptr<GlOffscreenWindow> GlOffscreenWindow::Create(uint32_t width, uint32_t height, std::string* error,
                                                             Place place) {
    const char* driver = place == Place::Display ? "x11" : "offscreen";
    // The override priority beats a driver named in the environment; once video runs the hint
    // would come too late.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // Made before the checks below, so that each early return runs the destructor and gives back
    // the subsystem started above.
    std::unique_ptr<GlOffscreenWindow> result(new GlOffscreenWindow());
    const char* running = SDL_GetCurrentVideoDriver();
    if (place == Place::Display && (!running || std::strcmp(running, driver) != 0)) {
        if (error) *error = std::string("SDL's video already runs on another driver than ") + driver;
        return nullptr;  // the destructor ends the video subsystem again
    }
    const uint32_t flags = place == Place::Display ? SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS : SDL_WINDOW_HIDDEN;
    result->window_->window = SDL_CreateWindow("lumo-brivane offscreen", 0, 0, static_cast<int>(width),
                                               static_cast<int>(height), SDL_WINDOW_OPENGL | flags);
    if (!result->window_->window) {
        if (error) *error = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;
    }
    return result;
}

GlOffscreenWindow::~GlOffscreenWindow() {
    if (window_->window) SDL_DestroyWindow(window_->window);
    // SDL counts the starts of a subsystem, so video stays up for its other users.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL frees what SDL keeps beside its subsystems; SDL starts again
    // if asked later.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

#include "platform/gl/GlOffscreenWindow.h"

#include <SDL.h>

#include "platform/sdl/SdlNativeWindow.h"

GlOffscreenWindow::GlOffscreenWindow() : window_(std::make_unique<NativeWindow>()) {}

std::unique_ptr<GlOffscreenWindow> GlOffscreenWindow::Create(uint32_t width, uint32_t height, std::string* error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlOffscreenWindow> result(new GlOffscreenWindow());
    result->window_->window =
        SDL_CreateWindow("lumo-brivane offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         static_cast<int>(width), static_cast<int>(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!result->window_->window) {
        if (error) *error = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;  // the destructor ends the video subsystem again
    }
    return result;
}

GlOffscreenWindow::~GlOffscreenWindow() {
    if (window_->window) SDL_DestroyWindow(window_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

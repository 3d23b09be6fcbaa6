/*
 * Makes the OpenGL adapter once SDL's video runs, and measures windows for the callers.
 */
#include "platform/gl/GlGraphicsSystem.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/gl/GlGraphicsAdapter.h"
#include "platform/sdl/SdlNativeWindow.h"

std::unique_ptr<GraphicsAdapter> GlGraphicsSystem::Create(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || !SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    return std::make_unique<GlGraphicsAdapter>(options_);
}

BOOL GlGraphicsSystem::GetClientRect(HWND window, RECT* rect) {
    if (!window || !window->window || !rect) return FALSE;
    int w = 0, h = 0;
    // Pixels can outnumber window units on high-density displays; from 0,0, right and bottom equal
    // the size.
    SDL_GetWindowSizeInPixels(window->window, &w, &h);
    *rect = RECT{0, 0, w, h};
    return TRUE;
}

bool GlGraphicsSystem::PictureLoaderFromEnvironment() {
    const char* value = std::getenv("LUMO_BRIVANE_PICTURE_LOADER");
    // Unset, or anything but exactly "bands", gives true.
    return !(value && std::strcmp(value, "bands") == 0);
}

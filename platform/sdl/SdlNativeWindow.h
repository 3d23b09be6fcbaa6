// What a window handle stands for with the SDL backend. Only backends include this.
#pragma once

#include <SDL.h>

struct NativeWindow {
    SDL_Window* window = nullptr;  // owned by whoever created the window
};

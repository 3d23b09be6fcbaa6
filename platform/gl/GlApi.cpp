#include "platform/gl/GlApi.h"

#include <SDL.h>

bool GlApi::Load() {
    bool complete = true;
#define LUMO_GL_LOAD(ret, name, params)                                                        \
    name = reinterpret_cast<ret(*) params>(SDL_GL_GetProcAddress("gl" #name));                \
    if (!name) complete = false;
    LUMO_GL_FUNCTIONS(LUMO_GL_LOAD)
#undef LUMO_GL_LOAD
    return complete;
}

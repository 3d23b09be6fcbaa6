/*
 * Fills a table of OpenGL function pointers from the current SDL context, and wraps the calls that
 * make or delete objects so that live_ holds a running balance for each kind. A context must be
 * current when Load runs, and Load must have succeeded before the members are used, since the
 * pointers start out null.
 */
#include "platform/gl/GlApi.h"

#include <SDL.h>

namespace {

// Counts the names that are not 0, so {5, 0, 7} gives 2; a null array gives 0.
int64_t NonZero(int count, const unsigned int* names) {
    int64_t made = 0;
    for (int i = 0; names && i < count; ++i)
        if (names[i] != 0) ++made;
    return made;
}

}  // namespace

bool GlApi::Load() {
    bool complete = true;
// The name is built from the list entry, so Enable is looked up as "glEnable". A missing function
// clears the flag but does not stop the loading of the rest.
#define LUMO_GL_LOAD(ret, name, params)                                                        \
    name = reinterpret_cast<ret(*) params>(SDL_GL_GetProcAddress("gl" #name));                \
    if (!name) complete = false;
    LUMO_GL_FUNCTIONS(LUMO_GL_LOAD)
#undef LUMO_GL_LOAD
#define LUMO_GL_LOAD_RAW(ret, name, params)                                                    \
    raw##name##_ = reinterpret_cast<ret(*) params>(SDL_GL_GetProcAddress("gl" #name));        \
    if (!raw##name##_) complete = false;
    LUMO_GL_COUNTED_FUNCTIONS(LUMO_GL_LOAD_RAW)
#undef LUMO_GL_LOAD_RAW
    return complete;
}

void* GlApi::Lookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// Defines both wrappers for one kind of object. Gen can count only after the raw call has filled
// in the names, while Delete gets them from the caller.
#define LUMO_GL_COUNTED_PAIR(Object, member)                                                   \
    void GlApi::Gen##Object(int count, unsigned int* names) const {                            \
        rawGen##Object##_(count, names);                                                       \
        live_.member += NonZero(count, names);                                                 \
    }                                                                                          \
    void GlApi::Delete##Object(int count, const unsigned int* names) const {                   \
        live_.member -= NonZero(count, names);                                                 \
        rawDelete##Object##_(count, names);                                                    \
    }
LUMO_GL_COUNTED_PAIR(Textures, textures)
LUMO_GL_COUNTED_PAIR(Buffers, buffers)
LUMO_GL_COUNTED_PAIR(Framebuffers, framebuffers)
LUMO_GL_COUNTED_PAIR(Renderbuffers, renderbuffers)
#undef LUMO_GL_COUNTED_PAIR

unsigned int GlApi::CreateShader(unsigned int kind) const {
    // GL returns 0 when it could not make the shader, and then nothing is counted.
    const unsigned int shader = rawCreateShader_(kind);
    if (shader) ++live_.shaders;
    return shader;
}

void GlApi::DeleteShader(unsigned int shader) const {
    // GL ignores the deletion of name 0, so the balance must ignore it as well.
    if (shader) --live_.shaders;
    rawDeleteShader_(shader);
}

unsigned int GlApi::CreateProgram() const {
    const unsigned int program = rawCreateProgram_();
    if (program) ++live_.programs;
    return program;
}

void GlApi::DeleteProgram(unsigned int program) const {
    if (program) --live_.programs;
    rawDeleteProgram_(program);
}

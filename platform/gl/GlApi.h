// The OpenGL entry points the backend calls, loaded from the current context. Written
// with plain C types (GLenum = unsigned int, GLint/GLsizei = int, GLboolean = unsigned
// char, GLsizeiptr/GLintptr = ptrdiff_t) so that no GL header is needed here.
#pragma once

#include <cstddef>

#define LUMO_GL_FUNCTIONS(X)                                                                                        \
    X(void, Enable, (unsigned int))                                                                                \
    X(void, Disable, (unsigned int))                                                                               \
    X(void, BlendFunc, (unsigned int, unsigned int))                                                               \
    X(void, DepthFunc, (unsigned int))                                                                             \
    X(void, DepthMask, (unsigned char))                                                                            \
    X(void, ColorMask, (unsigned char, unsigned char, unsigned char, unsigned char))                               \
    X(void, CullFace, (unsigned int))                                                                              \
    X(void, FrontFace, (unsigned int))                                                                             \
    X(void, ClearColor, (float, float, float, float))                                                              \
    X(void, ClearDepth, (double))                                                                                  \
    X(void, Clear, (unsigned int))                                                                                 \
    X(void, Viewport, (int, int, int, int))                                                                        \
    X(void, GetIntegerv, (unsigned int, int*))                                                                     \
    X(unsigned int, GetError, (void))                                                                              \
    X(void, Finish, (void))                                                                                        \
    X(void, GenTextures, (int, unsigned int*))                                                                     \
    X(void, DeleteTextures, (int, const unsigned int*))                                                            \
    X(void, BindTexture, (unsigned int, unsigned int))                                                             \
    X(void, ActiveTexture, (unsigned int))                                                                         \
    X(void, TexImage2D, (unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*))          \
    X(void, TexSubImage2D, (unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*))       \
    X(void, TexParameteri, (unsigned int, unsigned int, int))                                                      \
    X(void, PixelStorei, (unsigned int, int))                                                                      \
    X(void, ReadPixels, (int, int, int, int, unsigned int, unsigned int, void*))                                   \
    X(void, DrawArrays, (unsigned int, int, int))                                                                  \
    X(void, GenBuffers, (int, unsigned int*))                                                                      \
    X(void, DeleteBuffers, (int, const unsigned int*))                                                             \
    X(void, BindBuffer, (unsigned int, unsigned int))                                                              \
    X(void, BufferData, (unsigned int, std::ptrdiff_t, const void*, unsigned int))                                 \
    X(void, BufferSubData, (unsigned int, std::ptrdiff_t, std::ptrdiff_t, const void*))                            \
    X(unsigned int, CreateShader, (unsigned int))                                                                  \
    X(void, ShaderSource, (unsigned int, int, const char* const*, const int*))                                     \
    X(void, CompileShader, (unsigned int))                                                                         \
    X(void, GetShaderiv, (unsigned int, unsigned int, int*))                                                       \
    X(void, DeleteShader, (unsigned int))                                                                          \
    X(unsigned int, CreateProgram, (void))                                                                         \
    X(void, AttachShader, (unsigned int, unsigned int))                                                            \
    X(void, BindAttribLocation, (unsigned int, unsigned int, const char*))                                         \
    X(void, LinkProgram, (unsigned int))                                                                           \
    X(void, GetProgramiv, (unsigned int, unsigned int, int*))                                                      \
    X(void, UseProgram, (unsigned int))                                                                            \
    X(void, DeleteProgram, (unsigned int))                                                                         \
    X(int, GetUniformLocation, (unsigned int, const char*))                                                        \
    X(void, Uniform1i, (int, int))                                                                                 \
    X(void, UniformMatrix4fv, (int, int, unsigned char, const float*))                                             \
    X(void, EnableVertexAttribArray, (unsigned int))                                                               \
    X(void, VertexAttribPointer, (unsigned int, int, unsigned int, unsigned char, int, const void*))               \
    X(void, GenFramebuffers, (int, unsigned int*))                                                                 \
    X(void, DeleteFramebuffers, (int, const unsigned int*))                                                        \
    X(void, BindFramebuffer, (unsigned int, unsigned int))                                                         \
    X(void, FramebufferRenderbuffer, (unsigned int, unsigned int, unsigned int, unsigned int))                     \
    X(unsigned int, CheckFramebufferStatus, (unsigned int))                                                        \
    X(void, GenRenderbuffers, (int, unsigned int*))                                                                \
    X(void, DeleteRenderbuffers, (int, const unsigned int*))                                                       \
    X(void, BindRenderbuffer, (unsigned int, unsigned int))                                                        \
    X(void, RenderbufferStorage, (unsigned int, unsigned int, int, int))                                           \
    X(void, BlitFramebuffer, (int, int, int, int, int, int, int, int, unsigned int, unsigned int))

struct GlApi {
#define LUMO_GL_MEMBER(ret, name, params) ret(*name) params = nullptr;
    LUMO_GL_FUNCTIONS(LUMO_GL_MEMBER)
#undef LUMO_GL_MEMBER

    // Loads every entry point from the current context; false when one is missing.
    bool Load();
};

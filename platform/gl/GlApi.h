// The OpenGL entry points the backend calls, loaded from the current context. Written
// with plain C types (GLenum = unsigned int, GLint/GLsizei = int, GLboolean = unsigned
// char, GLsizeiptr/GLintptr = ptrdiff_t) so that no GL header is needed here. The calls
// that make and delete objects go through members that count the objects alive.
#pragma once

#include <cstddef>
#include <cstdint>

// Lists each function once: return type, name without the gl prefix, and parameter types. GlApi
// expands the list to declare the pointers and Load expands it to fill them, so one new line here
// does both. The parameter types keep their own parentheses, so that their commas do not split the
// macro argument. They must match the real function, because Load casts the address and nothing
// checks it.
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
    X(void, BindTexture, (unsigned int, unsigned int))                                                             \
    X(void, ActiveTexture, (unsigned int))                                                                         \
    X(void, TexImage2D, (unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*))          \
    X(void, TexSubImage2D, (unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*))       \
    X(void, TexParameteri, (unsigned int, unsigned int, int))                                                      \
    X(void, PixelStorei, (unsigned int, int))                                                                      \
    X(void, ReadPixels, (int, int, int, int, unsigned int, unsigned int, void*))                                   \
    X(void, DrawArrays, (unsigned int, int, int))                                                                  \
    X(void, BindBuffer, (unsigned int, unsigned int))                                                              \
    X(void, BufferData, (unsigned int, std::ptrdiff_t, const void*, unsigned int))                                 \
    X(void, BufferSubData, (unsigned int, std::ptrdiff_t, std::ptrdiff_t, const void*))                            \
    X(void, ShaderSource, (unsigned int, int, const char* const*, const int*))                                     \
    X(void, CompileShader, (unsigned int))                                                                         \
    X(void, GetShaderiv, (unsigned int, unsigned int, int*))                                                       \
    X(void, AttachShader, (unsigned int, unsigned int))                                                            \
    X(void, BindAttribLocation, (unsigned int, unsigned int, const char*))                                         \
    X(void, LinkProgram, (unsigned int))                                                                           \
    X(void, GetProgramiv, (unsigned int, unsigned int, int*))                                                      \
    X(void, UseProgram, (unsigned int))                                                                            \
    X(int, GetUniformLocation, (unsigned int, const char*))                                                        \
    X(void, Uniform1i, (int, int))                                                                                 \
    X(void, UniformMatrix4fv, (int, int, unsigned char, const float*))                                             \
    X(void, EnableVertexAttribArray, (unsigned int))                                                               \
    X(void, VertexAttribPointer, (unsigned int, int, unsigned int, unsigned char, int, const void*))               \
    X(void, BindFramebuffer, (unsigned int, unsigned int))                                                         \
    X(void, FramebufferRenderbuffer, (unsigned int, unsigned int, unsigned int, unsigned int))                     \
    X(unsigned int, CheckFramebufferStatus, (unsigned int))                                                        \
    X(void, BindRenderbuffer, (unsigned int, unsigned int))                                                        \
    X(void, RenderbufferStorage, (unsigned int, unsigned int, int, int))                                           \
    X(void, BlitFramebuffer, (int, int, int, int, int, int, int, int, unsigned int, unsigned int))

// The entry points that make or delete objects, called through the counting members.
#define LUMO_GL_COUNTED_FUNCTIONS(X)                                                                                \
    X(void, GenTextures, (int, unsigned int*))                                                                     \
    X(void, DeleteTextures, (int, const unsigned int*))                                                            \
    X(void, GenBuffers, (int, unsigned int*))                                                                      \
    X(void, DeleteBuffers, (int, const unsigned int*))                                                             \
    X(void, GenFramebuffers, (int, unsigned int*))                                                                 \
    X(void, DeleteFramebuffers, (int, const unsigned int*))                                                        \
    X(void, GenRenderbuffers, (int, unsigned int*))                                                                \
    X(void, DeleteRenderbuffers, (int, const unsigned int*))                                                       \
    X(unsigned int, CreateShader, (unsigned int))                                                                  \
    X(void, DeleteShader, (unsigned int))                                                                          \
    X(unsigned int, CreateProgram, (void))                                                                         \
    X(void, DeleteProgram, (unsigned int))

// GL objects made and not yet deleted, by kind.
struct GlObjectCounts {
    // The counts are signed, so deleting more names than were made shows up as a negative number
    // instead of wrapping round to a huge one.
    int64_t textures = 0;
    // Counts buffer names, not bytes: giving a buffer new data of another size changes nothing
    // here.
    int64_t buffers = 0;
    int64_t framebuffers = 0;
    int64_t renderbuffers = 0;
    // Counts shaders whether or not they compile, since a failed one still has to be deleted.
    int64_t shaders = 0;
    int64_t programs = 0;
    // Compares all the counts, so a copy taken before some work and another taken after it show
    // with one test whether every kind is back where it was.
    bool operator==(const GlObjectCounts&) const = default;
};

// Holds two sorts of entry points: public pointers, called as if they were methods, and private
// raw ones reached through the counting methods. Those methods are const, so code with a const
// GlApi can make and delete objects; live_ is mutable for that reason. A copy of the struct takes
// the pointers and the counts of that moment, and from then on the two count separately.
struct GlApi {
// Turns a list entry into a pointer member: X(void, Enable, (unsigned int)) becomes void(*Enable)
// (unsigned int) = nullptr.
#define LUMO_GL_MEMBER(ret, name, params) ret(*name) params = nullptr;
    // On some platforms an address loaded this way is valid only for the context it came from, so
    // Load has to run again for a new context. Doing so replaces the pointers but does not reset
    // the counts.
    LUMO_GL_FUNCTIONS(LUMO_GL_MEMBER)
#undef LUMO_GL_MEMBER

    // Loads every entry point from the current context; false when one is missing.
    bool Load();
    // Any other entry point of the current context by its full name ("glGenQueries");
    // null when there is none. For measurements that need more than the device does.
    static void* Lookup(const char* name);

    // Name 0 is neither made nor deleted; a name is counted once per deletion call.
    void GenTextures(int count, unsigned int* names) const;
    // Deleting {4, 0, 9} lowers the count by 2. An owner that sets its stored name to 0 after
    // deleting can call this again without changing the count.
    void DeleteTextures(int count, const unsigned int* names) const;
    // The count rises by the names filled in, not by the number asked for, so entries left at 0
    // add nothing.
    void GenBuffers(int count, unsigned int* names) const;
    // GL sets a binding of a deleted buffer in the current context back to 0, so another buffer
    // must be bound before more data is sent.
    void DeleteBuffers(int count, const unsigned int* names) const;
    // This reserves names only. A framebuffer must be bound and given attachments before
    // CheckFramebufferStatus can report it complete.
    void GenFramebuffers(int count, unsigned int* names) const;
    // Deleting the bound framebuffer puts the binding back to 0, the default one. Attached
    // renderbuffers are not deleted with it and stay in their own count.
    void DeleteFramebuffers(int count, const unsigned int* names) const;
    // A new renderbuffer has no storage until it is bound and RenderbufferStorage gives it a
    // format and size.
    void GenRenderbuffers(int count, unsigned int* names) const;
    // GL detaches a deleted renderbuffer only from the framebuffer bound at that time; other
    // framebuffers that use it are left to the caller.
    void DeleteRenderbuffers(int count, const unsigned int* names) const;
    // Returns 0 on failure, and the count then stays as it was.
    unsigned int CreateShader(unsigned int kind) const;
    // The count drops at once, although GL keeps a shader that is still attached to a program
    // until it is detached or the program goes.
    void DeleteShader(unsigned int shader) const;
    // A program is counted from here on even if linking it fails later, so the failure path has to
    // delete it too.
    unsigned int CreateProgram() const;
    // A program in use lives on in GL until another one replaces it, but it leaves the count
    // immediately.
    void DeleteProgram(unsigned int program) const;

    // Returns a reference to the running counts, not a snapshot. To compare before and after,
    // store the first result in a GlObjectCounts value; a stored reference would change along with
    // the counts.
    const GlObjectCounts& Live() const { return live_; }

private:
// The raw prefix and the underscore leave the plain name free for the counting method: GenTextures
// is the method, and rawGenTextures_ is the pointer it calls.
#define LUMO_GL_RAW_MEMBER(ret, name, params) ret(*raw##name##_) params = nullptr;
    // The counting methods call these pointers without a null check. An entry added to this list
    // gets its pointer and its loading from the macros, but its counting method has to be declared
    // and defined by hand.
    LUMO_GL_COUNTED_FUNCTIONS(LUMO_GL_RAW_MEMBER)
#undef LUMO_GL_RAW_MEMBER
    mutable GlObjectCounts live_;
};

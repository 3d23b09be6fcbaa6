// The least a program can do to show what the saver shows while two photos cross-fade:
// two full-screen quads of two large pictures (linear filtering, no mipmaps), blended
// and depth-tested into an off-screen target with a 16-bit depth buffer, which is
// blitted to the window and swapped, 20 frames a second. Its processor time per frame
// is the floor saver-bench compares the whole saver with. SDL2 and OpenGL only.
//
// Each picture keeps its proportions and covers the screen, as the photos of
// saver-bench's show do: the lower one grown by a quarter, the upper one fading in and
// growing by a quarter over 12 s, again and again, so that texels are sampled at the
// same scale as there.
//
//   minimal_quads [--size WxH] [--picture WxH] [--seconds S]
//
// --size: the window (the screen, default 1920x1080); --picture: the pictures (default
// 4000x3000, made in memory); --seconds: how long to draw (default 30). At the end one
// line on standard output:
//
//   minimal: frames=N fps=F max_ms=X late=L cpu_ms_per_frame=C
//
// frames presented, their rate, the longest interval between presented frames, the
// frames presented later than 1.5 periods after the one before (as the saver's --stats
// counts them, so that a machine's own hiccups show beside the saver's), and the
// process's processor time per frame, less the making of the two pictures (it stands in
// for reading files; their upload counts).
// Exit 0, or 2 with a one-line message.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchPicture.h"

namespace {

constexpr int64_t kPeriodNs = 50'000'000;  // 20 frames a second
constexpr double kFadeSeconds = 12.0;        // the upper picture fades in over this, again and again
constexpr double kGrowth = 0.25;             // and grows by this share of its size

// The entry points, from the context as the saver's backend takes them.
#define MINIMAL_GL_FUNCTIONS(X)                                                                    \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                 \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                   \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                       \
    X(decltype(&glEnable), Enable)                                                                 \
    X(decltype(&glBlendFunc), BlendFunc)                                                           \
    X(decltype(&glDepthFunc), DepthFunc)                                                           \
    X(decltype(&glDepthMask), DepthMask)                                                           \
    X(decltype(&glClearColor), ClearColor)                                                         \
    X(decltype(&glClearDepth), ClearDepth)                                                         \
    X(decltype(&glClear), Clear)                                                                   \
    X(decltype(&glViewport), Viewport)                                                             \
    X(decltype(&glGetError), GetError)                                                             \
    X(decltype(&glGetIntegerv), GetIntegerv)                                                       \
    X(decltype(&glGenTextures), GenTextures)                                                       \
    X(decltype(&glBindTexture), BindTexture)                                                       \
    X(decltype(&glTexImage2D), TexImage2D)                                                         \
    X(decltype(&glTexParameteri), TexParameteri)                                                   \
    X(decltype(&glPixelStorei), PixelStorei)                                                       \
    X(decltype(&glDrawArrays), DrawArrays)

struct Gl {
#define MINIMAL_GL_MEMBER(type, name) type name = nullptr;
    MINIMAL_GL_FUNCTIONS(MINIMAL_GL_MEMBER)
#undef MINIMAL_GL_MEMBER

    // False when an entry point is missing.
    bool Load() {
        bool all = true;
#define MINIMAL_GL_LOAD(type, name)                                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                 \
    all = all && name != nullptr;
        MINIMAL_GL_FUNCTIONS(MINIMAL_GL_LOAD)
#undef MINIMAL_GL_LOAD
        return all;
    }
};

// Texel times vertex colour, alpha included: what the saver's texture stage computes
// for a picture layer.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 aPosition;
attribute vec4 aColour;
attribute vec2 aTexCoord;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    gl_Position = vec4(aPosition, 1.0);
    vColour = aColour;
    vTexCoord = aTexCoord;
}
)";

constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D uTexture;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() { gl_FragColor = texture2D(uTexture, vTexCoord) * vColour; }
)";

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

struct Options {
    int width = 1920, height = 1080;
    int pictureWidth = 4000, pictureHeight = 3000;
    double seconds = 30;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "minimal_quads: %s\n", message.c_str());
    return 2;
}

bool ParseSize(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    *width = w;
    *height = h;
    return true;
}

// "" when the arguments were taken, else what is wrong with them.
std::string Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::printf("minimal_quads [--size WxH] [--picture WxH] [--seconds S]\n");
            std::exit(0);
        }
        if (i + 1 >= argc) return "missing value after " + option;
        const char* value = argv[++i];
        if (option == "--size") {
            if (!ParseSize(value, &options->width, &options->height)) return "--size takes WxH";
        } else if (option == "--picture") {
            if (!ParseSize(value, &options->pictureWidth, &options->pictureHeight)) return "--picture takes WxH";
        } else if (option == "--seconds") {
            char* end = nullptr;
            options->seconds = std::strtod(value, &end);
            if (end == value || *end != '\0' || !(options->seconds > 0) || options->seconds > 86400)
                return "--seconds takes a positive number";
        } else {
            return "unknown option " + option;
        }
    }
    return "";
}

int64_t Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void SleepUntil(int64_t ns) {
    const timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

unsigned int BuildProgram(const Gl& gl) {
    auto compile = [&gl](GLenum kind, const char* source) -> GLuint {
        const GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        GLint ok = 0;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        return ok ? shader : 0;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) return 0;
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.BindAttribLocation(program, 0, "aPosition");
    gl.BindAttribLocation(program, 1, "aColour");
    gl.BindAttribLocation(program, 2, "aTexCoord");
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

GLuint MakeTexture(const Gl& gl, int width, int height, const std::vector<uint32_t>& pixels) {
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    return name;
}

// The part of a picture shown on the screen: its middle, proportions kept, covering
// the screen when `zoom` is 1 and a smaller part when it is larger.
struct Crop {
    float u0, v0, u1, v1;
};

Crop Cover(double screenAspect, double pictureAspect, double zoom) {
    const double uSpan = (pictureAspect > screenAspect ? screenAspect / pictureAspect : 1.0) / zoom;
    const double vSpan = (pictureAspect > screenAspect ? 1.0 : pictureAspect / screenAspect) / zoom;
    return {static_cast<float>(0.5 - uSpan / 2), static_cast<float>(0.5 - vSpan / 2),
            static_cast<float>(0.5 + uSpan / 2), static_cast<float>(0.5 + vSpan / 2)};
}

// A quad over the whole target at depth `z` (nearer is smaller), white with `alpha`,
// showing `crop` of the texture.
void DrawQuad(const Gl& gl, GLuint texture, float z, uint8_t alpha, const Crop& crop) {
    const Vertex quad[4] = {{-1, -1, z, 255, 255, 255, alpha, crop.u0, crop.v1},
                            {1, -1, z, 255, 255, 255, alpha, crop.u1, crop.v1},
                            {-1, 1, z, 255, 255, 255, alpha, crop.u0, crop.v0},
                            {1, 1, z, 255, 255, 255, alpha, crop.u1, crop.v0}};
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].x);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &quad[0].r);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].u);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

int Run(const Options& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(std::string("no display: ") + SDL_GetError());
    SDL_Window* window = SDL_CreateWindow("minimal_quads", 0, 0, options.width, options.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    if (!window) return Fail(std::string("no window: ") + SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return Fail(std::string("no OpenGL context: ") + SDL_GetError());
    Gl gl;
    if (!gl.Load()) return Fail("OpenGL 2 with framebuffer objects is missing");
    const GLuint program = BuildProgram(gl);
    if (!program) return Fail("the shaders do not build");
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);

    GLint maxSide = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (options.pictureWidth > maxSide || options.pictureHeight > maxSide)
        return Fail("pictures larger than the largest texture (" + std::to_string(maxSide) + ")");
    GLuint textures[2];
    int64_t makingNs = 0;
    for (int i = 0; i < 2; ++i) {
        const int64_t before = Now(CLOCK_PROCESS_CPUTIME_ID);
        const auto pixels = MakeBenchPicture(static_cast<uint32_t>(options.pictureWidth),
                                             static_cast<uint32_t>(options.pictureHeight), static_cast<uint32_t>(i + 1));
        makingNs += Now(CLOCK_PROCESS_CPUTIME_ID) - before;
        textures[i] = MakeTexture(gl, options.pictureWidth, options.pictureHeight, pixels);
    }
    gl.ActiveTexture(GL_TEXTURE0);

    // The off-screen target: colour and a 16-bit depth buffer at the window's size.
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    GLuint framebuffer = 0, colour = 0, depth = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenRenderbuffers(1, &colour);
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail("the off-screen target is incomplete");
    gl.Viewport(0, 0, width, height);

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(0, 0, 0, 1);
    gl.ClearDepth(1.0);

    const double screenAspect = static_cast<double>(width) / height;
    const double pictureAspect = static_cast<double>(options.pictureWidth) / options.pictureHeight;
    const int64_t start = Now(CLOCK_MONOTONIC);
    const int64_t end = start + static_cast<int64_t>(options.seconds * 1e9);
    int64_t due = start;
    int64_t firstPresent = 0, lastPresent = 0;
    long frames = 0, late = 0;
    int64_t longest = 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const double fade = static_cast<double>((due - start) % static_cast<int64_t>(kFadeSeconds * 1e9)) /
                            (kFadeSeconds * 1e9);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawQuad(gl, textures[0], 0.5f, 255, Cover(screenAspect, pictureAspect, 1.0 + kGrowth));
        DrawQuad(gl, textures[1], 0.4f, static_cast<uint8_t>(fade * 255.0),
                 Cover(screenAspect, pictureAspect, 1.0 + kGrowth * fade));

        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(window);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const int64_t now = Now(CLOCK_MONOTONIC);
        if (frames++ == 0) firstPresent = now;
        if (frames > 1) {
            longest = std::max(longest, now - lastPresent);
            if (now - lastPresent > kPeriodNs * 3 / 2) ++late;
        }
        lastPresent = now;
        if (now >= end) break;

        // The next tick of the 50 ms grid; ticks already past are skipped.
        due += kPeriodNs;
        if (due <= now) due += (now - due) / kPeriodNs * kPeriodNs + kPeriodNs;
        SleepUntil(due);
    }
    const double cpuMs = static_cast<double>(Now(CLOCK_PROCESS_CPUTIME_ID) - makingNs) / 1e6;
    const double span = static_cast<double>(lastPresent - firstPresent) / 1e9;
    if (gl.GetError() == GL_OUT_OF_MEMORY) return Fail("OpenGL ran out of memory");
    std::printf("minimal: frames=%ld fps=%.1f max_ms=%.1f late=%ld cpu_ms_per_frame=%.1f\n", frames,
                span > 0 ? static_cast<double>(frames - 1) / span : 0.0, static_cast<double>(longest) / 1e6, late,
                cpuMs / static_cast<double>(frames));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string problem = Parse(argc, argv, &options);
    if (!problem.empty()) return Fail(problem);
    return Run(options);
}

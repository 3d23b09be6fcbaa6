#include "platform/gl/GlContext.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/gl/GlTexture.h"
#include "platform/gl/GlVertexBuffer.h"
#include "platform/sdl/SdlNativeWindow.h"

namespace {

// Vertex colour arrives as the bytes B, G, R, A of the packed colour.
constexpr const char* kVertexShader = R"(#version 120
uniform mat4 uMatrix;
attribute vec3 aPosition;
attribute vec4 aColour;
attribute vec2 aTexCoord;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    gl_Position = uMatrix * vec4(aPosition, 1.0);
    vColour = aColour.bgra;
    vTexCoord = aTexCoord;
}
)";

// Texture stage 0: operations 1 disable, 2 first argument, 3 second, 4 product;
// arguments 2 the texel, anything else the vertex colour.
constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D uTexture;
uniform int uColourOp;
uniform int uColourArg1;
uniform int uColourArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
varying vec4 vColour;
varying vec2 vTexCoord;
vec4 Arg(int which, vec4 texel) { return which == 2 ? texel : vColour; }
vec4 Apply(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    return vColour;
}
void main() {
    vec4 texel = texture2D(uTexture, vTexCoord);
    vec4 colour = Apply(uColourOp, Arg(uColourArg1, texel), Arg(uColourArg2, texel));
    vec4 alpha = Apply(uAlphaOp, Arg(uAlphaArg1, texel), Arg(uAlphaArg2, texel));
    gl_FragColor = vec4(colour.rgb, alpha.a);
}
)";

constexpr const char* kStageUniformNames[6] = {"uColourOp", "uColourArg1", "uColourArg2",
                                               "uAlphaOp",  "uAlphaArg1",  "uAlphaArg2"};

SDL_Window* SdlWindowOf(HWND window) { return window ? window->window : nullptr; }

}  // namespace

std::shared_ptr<GlContext> GlContext::Create(HWND window, uint32_t width, uint32_t height) {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) return nullptr;
    std::shared_ptr<GlContext> context(new GlContext());
    context->window_ = window;
    context->sdlContext_ = SDL_GL_CreateContext(sdlWindow);
    if (!context->sdlContext_) return nullptr;
    context->MakeCurrent();
    if (!context->api_.Load() || !context->BuildProgram()) return nullptr;
    const GlApi& gl = context->api_;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &context->maxTextureSize_);
    if (context->maxTextureSize_ <= 0) context->maxTextureSize_ = 1024;

    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &context->whiteTexture_);
    gl.BindTexture(GL_TEXTURE_2D, context->whiteTexture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (width == 0 || height == 0) context->WindowSize(&width, &height);
    if (!context->CreateTarget(width, height)) return nullptr;
    return context;
}

GlContext::~GlContext() {
    if (!sdlContext_) return;
    MakeCurrent();
    ReleaseOrphan();
    DeleteTarget();
    if (whiteTexture_) api_.DeleteTextures(1, &whiteTexture_);
    if (program_) api_.DeleteProgram(program_);
    SDL_GL_MakeCurrent(SdlWindowOf(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
}

void GlContext::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != sdlContext_)
        SDL_GL_MakeCurrent(SdlWindowOf(window_), static_cast<SDL_GLContext>(sdlContext_));
}

void GlContext::SwapWindow() { SDL_GL_SwapWindow(SdlWindowOf(window_)); }

void GlContext::WindowSize(uint32_t* width, uint32_t* height) const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(SdlWindowOf(window_), &w, &h);
    *width = w > 0 ? static_cast<uint32_t>(w) : 1;
    *height = h > 0 ? static_cast<uint32_t>(h) : 1;
}

bool GlContext::BuildProgram() {
    const GlApi& gl = api_;
    auto compile = [&gl](unsigned int kind, const char* source) -> unsigned int {
        const unsigned int shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        int ok = 0;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const unsigned int vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const unsigned int fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex) gl.DeleteShader(vertex);
        if (fragment) gl.DeleteShader(fragment);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vertex);
    gl.AttachShader(program_, fragment);
    gl.BindAttribLocation(program_, 0, "aPosition");
    gl.BindAttribLocation(program_, 1, "aColour");
    gl.BindAttribLocation(program_, 2, "aTexCoord");
    gl.LinkProgram(program_);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    int linked = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    gl.UseProgram(program_);
    matrixUniform_ = gl.GetUniformLocation(program_, "uMatrix");
    for (int i = 0; i < 6; ++i) stageUniforms_[i] = gl.GetUniformLocation(program_, kStageUniformNames[i]);
    gl.Uniform1i(gl.GetUniformLocation(program_, "uTexture"), 0);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    return true;
}

bool GlContext::CreateTarget(uint32_t width, uint32_t height) {
    DeleteTarget();
    const GlApi& gl = api_;
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxTextureSize_) ||
        height > static_cast<uint32_t>(maxTextureSize_))
        return false;
    width_ = width;
    height_ = height;
    gl.GenFramebuffers(1, &framebuffer_);
    gl.GenRenderbuffers(1, &colourBuffer_);
    gl.GenRenderbuffers(1, &depthBuffer_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, static_cast<int>(width), static_cast<int>(height));
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<int>(width), static_cast<int>(height));
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    targetComplete_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.Viewport(0, 0, static_cast<int>(width), static_cast<int>(height));
    return targetComplete_;
}

void GlContext::DeleteTarget() {
    const GlApi& gl = api_;
    if (framebuffer_) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer_);
    }
    if (colourBuffer_) gl.DeleteRenderbuffers(1, &colourBuffer_);
    if (depthBuffer_) gl.DeleteRenderbuffers(1, &depthBuffer_);
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
    targetComplete_ = false;
}

void GlContext::ForgetTexture(GlTexture* texture, unsigned int name) {
    if (boundTexture != texture) {
        if (name) {
            MakeCurrent();
            api_.DeleteTextures(1, &name);
        }
        return;
    }
    ReleaseOrphan();
    boundTexture = nullptr;
    boundOrphan = name;
}

void GlContext::ReleaseOrphan() {
    if (!boundOrphan) return;
    MakeCurrent();
    api_.DeleteTextures(1, &boundOrphan);
    boundOrphan = 0;
}

void GlContext::ForgetBuffer(GlVertexBuffer* buffer) {
    if (streamSource == buffer) {
        streamSource = nullptr;
        streamStride = 0;
    }
}

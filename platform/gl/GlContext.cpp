/*
 * Owns an OpenGL context on an SDL window together with its shader programs, off-screen target,
 * white texture and a small pool of released textures. Create works in a fixed order: context,
 * entry points, vertex shader, white texture, target, loader; a failure up to the target returns
 * null, and the destructor frees whatever exists by then. UseStageProgram packs a stage set-up
 * into a 6-bit key and finds or builds the program for it. ForgetTexture takes over the GL name of
 * a texture that goes away, and parks it as the orphan while it is still bound.
 */
#include "platform/gl/GlContext.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <string>

#include "platform/GraphicsTypes.h"
#include "platform/gl/GlPictureLoader.h"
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

// Texture stage 0 as a fragment shader, written for one set-up so that no fragment
// branches on state that is the same for the whole draw. Each of colour and alpha is one
// term: the texel, the vertex colour, or a product of two of them (operations 2 first
// argument, 3 second, 4 product, anything else the vertex colour; arguments 2 the texel,
// anything else the vertex colour). A key holds both terms, 3 bits each: bit 2 product,
// bit 1 first factor is the texel, bit 0 second factor is the texel.
uint32_t TermKey(uint32_t op, uint32_t arg1, uint32_t arg2) {
    const uint32_t texel1 = arg1 == D3DTA_TEXTURE ? 1 : 0, texel2 = arg2 == D3DTA_TEXTURE ? 1 : 0;
    switch (op) {
        // A selected term uses bit 1 whichever argument it came from, so the texel chosen as first
        // or as second argument gives key 2 both times.
        case D3DTOP_SELECTARG1: return texel1 << 1;
        case D3DTOP_SELECTARG2: return texel2 << 1;
        // Texel times vertex colour gives 4 | 2 | 0 = 6.
        case D3DTOP_MODULATE: return 4 | texel1 << 1 | texel2;
        default: return 0;
    }
}

// Key 6 gives "(texel * vColour)", key 2 "texel" and key 0 "vColour". The parentheses let the
// caller append .rgb or .a to the whole product.
std::string TermSource(uint32_t key) {
    const char* first = key & 2 ? "texel" : "vColour";
    if (!(key & 4)) return first;
    return std::string("(") + first + " * " + (key & 1 ? "texel" : "vColour") + ")";
}

// Bit 0 counts only together with the product bit, because TermSource reads it only for products.
bool TermUsesTexel(uint32_t key) { return (key & 2) || (key & 5) == 5; }

std::string FragmentShaderSource(uint32_t key) {
    // The colour term sits in the upper three bits: key 54 is 6 << 3 | 6, texel times vertex
    // colour for both terms.
    const uint32_t colour = key >> 3, alpha = key & 7;
    std::string source = "#version 120\nuniform sampler2D uTexture;\nvarying vec4 vColour;\nvarying vec2 vTexCoord;\n"
                         "void main() {\n";
    // The texel is declared exactly when a term names it: without the declaration such a shader
    // would not compile, and a draw of plain vertex colour samples nothing.
    if (TermUsesTexel(colour) || TermUsesTexel(alpha)) source += "    vec4 texel = texture2D(uTexture, vTexCoord);\n";
    source += "    gl_FragColor = vec4(" + TermSource(colour) + ".rgb, " + TermSource(alpha) + ".a);\n}\n";
    return source;
}

SDL_Window* SdlWindowOf(HWND window) { return window ? window->window : nullptr; }

}  // namespace

std::shared_ptr<GlContext> GlContext::Create(HWND window, uint32_t width, uint32_t height,
                                             const GlContextOptions& options) {
    SDL_Window* sdlWindow = SdlWindowOf(window);
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) return nullptr;
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<GlContext> context(new GlContext());
    context->window_ = window;
    context->thread_ = std::this_thread::get_id();
    context->sdlContext_ = SDL_GL_CreateContext(sdlWindow);
    if (!context->sdlContext_) return nullptr;
    // Loading the entry points and every GL call below need this context to be the current one.
    context->MakeCurrent();
    if (!context->api_.Load() || !context->BuildVertexShader()) return nullptr;
    const GlApi& gl = context->api_;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &context->maxTextureSize_);
    // CreateTarget compares sizes with this limit as an unsigned number, so it has to be positive.
    if (context->maxTextureSize_ <= 0) context->maxTextureSize_ = 1024;

    // Multiplying by white changes nothing, so a modulating draw without a texture shows the plain
    // vertex colour.
    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &context->whiteTexture_);
    gl.BindTexture(GL_TEXTURE_2D, context->whiteTexture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    // GL's default minifying filter expects mipmaps; with the single level given here the texture
    // would count as incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One zero side replaces both: a request of 800 x 0 takes the whole window size.
    if (width == 0 || height == 0) context->WindowSize(&width, &height);
    if (!context->CreateTarget(width, height)) return nullptr;

    // The loader is optional. Without one the context is still returned, and the reason stays
    // readable through LoaderAbsence.
    if (options.pictureLoader) context->loader_ = GlPictureLoader::Create(&context->loaderAbsence_);
    else context->loaderAbsence_ = "turned off";
    if (!context->loader_ && options.report)
        options.report("pictures are uploaded on the drawing thread in bands: no EGL picture loader (" +
                       context->loaderAbsence_ + ")");
    return context;
}

GlContext::~GlContext() {
    // Null when Create gave up before or while making the SDL context; then no GL object exists
    // either.
    if (!sdlContext_) return;
    MakeCurrent();
    // Comes before the pool is emptied, since the orphan may move into the pool, and before the
    // loader goes, since the orphan's image may be handed back to it.
    ReleaseOrphan();
    for (const Refillable& unused : refillable_) api_.DeleteTextures(1, &unused.name);
    refillable_.clear();
    loader_.reset();
    DeleteTarget();
    if (whiteTexture_) api_.DeleteTextures(1, &whiteTexture_);
    for (auto& [key, entry] : programs_)
        if (entry.program) api_.DeleteProgram(entry.program);
    if (vertexShader_) api_.DeleteShader(vertexShader_);
    SDL_GL_MakeCurrent(SdlWindowOf(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
}

// Cheap to call before any GL work: the switch is made only when another context, or none, is
// current on this thread.
void GlContext::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != sdlContext_)
        SDL_GL_MakeCurrent(SdlWindowOf(window_), static_cast<SDL_GLContext>(sdlContext_));
}

void GlContext::SwapWindow() { SDL_GL_SwapWindow(SdlWindowOf(window_)); }

// Never reports less than 1 x 1, so a window without a visible area still gives a size that
// CreateTarget does not refuse as zero.
void GlContext::WindowSize(uint32_t* width, uint32_t* height) const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(SdlWindowOf(window_), &w, &h);
    *width = w > 0 ? static_cast<uint32_t>(w) : 1;
    *height = h > 0 ? static_cast<uint32_t>(h) : 1;
}

namespace {

// Returns the shader's name, or 0 after deleting a shader that did not compile.
unsigned int CompileShader(const GlApi& gl, unsigned int kind, const char* source) {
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
}

}  // namespace

bool GlContext::BuildVertexShader() {
    vertexShader_ = CompileShader(api_, GL_VERTEX_SHADER, kVertexShader);
    if (!vertexShader_) return false;
    // Attributes 0, 1 and 2 are the locations BuildProgram gives to position, colour and texture
    // coordinate. Their enabling is state of the context, not of a program, so once is enough.
    api_.EnableVertexAttribArray(0);
    api_.EnableVertexAttribArray(1);
    api_.EnableVertexAttribArray(2);
    // A context that cannot build the most common program draws nothing.
    const uint32_t modulate[6] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                  D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE};
    // This set-up has the key 6 << 3 | 6 = 54, and its program stays in the map for the draws that
    // follow.
    return UseStageProgram(modulate) != nullptr;
}

// Links the shared vertex shader with a fragment shader generated from the key. Returns 0 when
// compiling or linking fails, with nothing left behind.
unsigned int GlContext::BuildProgram(uint32_t key) {
    const GlApi& gl = api_;
    const std::string source = FragmentShaderSource(key);
    const unsigned int fragment = CompileShader(gl, GL_FRAGMENT_SHADER, source.c_str());
    if (!fragment) return 0;
    unsigned int program = gl.CreateProgram();
    gl.AttachShader(program, vertexShader_);
    gl.AttachShader(program, fragment);
    // Locations take effect at linking, so they are bound before it. Being the same in every
    // program, they let one set of vertex pointers serve all.
    gl.BindAttribLocation(program, 0, "aPosition");
    gl.BindAttribLocation(program, 1, "aColour");
    gl.BindAttribLocation(program, 2, "aTexCoord");
    gl.LinkProgram(program);
    // An attached shader is only marked here and really goes when the program is deleted.
    gl.DeleteShader(fragment);
    int linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

GlStageProgram* GlContext::UseStageProgram(const uint32_t stage[6]) {
    const uint32_t key = TermKey(stage[0], stage[1], stage[2]) << 3 | TermKey(stage[3], stage[4], stage[5]);
    // Relies on programs being switched only in this method; a UseProgram call elsewhere would
    // make this shortcut return a program that is not in use.
    if (current_ && key == currentKey_) return current_;
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        GlStageProgram entry;
        entry.program = BuildProgram(key);
        if (entry.program) {
            // Uniform1i acts on the program in use, so the program is selected first. If the
            // shader samples no texture the location is -1, which GL ignores.
            api_.UseProgram(entry.program);
            entry.matrixUniform = api_.GetUniformLocation(entry.program, "uMatrix");
            api_.Uniform1i(api_.GetUniformLocation(entry.program, "uTexture"), 0);
        }
        // A failed build is stored too, with program 0, so it is not tried again at every draw.
        found = programs_.emplace(key, entry).first;
    }
    if (!found->second.program) return nullptr;
    api_.UseProgram(found->second.program);
    currentKey_ = key;
    // Entries of a std::map do not move when others are added, so this pointer stays valid.
    current_ = &found->second;
    return current_;
}

void GlContext::BindTarget() {
    if (targetBound_) return;
    api_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    targetBound_ = true;
}

// The old target goes first, even when the new size is then refused; TargetComplete is false from
// there until a new target succeeds.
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
    // There is no alpha channel, so blend factors that read the destination's alpha see 1.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, static_cast<int>(width), static_cast<int>(height));
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<int>(width), static_cast<int>(height));
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    targetBound_ = true;
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    targetComplete_ = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The viewport is context state, so setting it once per target serves all later draws.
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
    // Cleared names make a second call do nothing, which CreateTarget relies on when there is no
    // target yet.
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
    targetComplete_ = false;
    targetBound_ = false;
}

namespace {

// Released picture textures kept for refilling at most: enough for a show that changes
// one picture at a time.
constexpr size_t kMaxRefillable = 2;

}  // namespace

void GlContext::ForgetTexture(GlTexture* texture, unsigned int name, std::unique_ptr<GlLoaderImage> image,
                              bool refillable, uint32_t width, uint32_t height) {
    // An unbound texture can be pooled or deleted at once; the bound one is still needed by draws
    // and waits in the orphan slot.
    if (boundTexture != texture) {
        if (refillable && name) KeepForRefill(name, width, height);
        else DeleteTexture(name, std::move(image));
        return;
    }
    // There is one orphan slot, so an earlier occupant is released before it is overwritten.
    ReleaseOrphan();
    boundTexture = nullptr;
    boundOrphan = name;
    boundOrphanImage_ = std::move(image);
    orphanRefillable_ = refillable;
    orphanWidth_ = width;
    orphanHeight_ = height;
}

void GlContext::ReleaseOrphan() {
    if (!boundOrphan && !boundOrphanImage_) return;
    if (orphanRefillable_ && boundOrphan) KeepForRefill(boundOrphan, orphanWidth_, orphanHeight_);
    else DeleteTexture(boundOrphan, std::move(boundOrphanImage_));
    boundOrphan = 0;
    orphanRefillable_ = false;
}

// Takes ownership of the name. With two textures already kept, a third pushes out the oldest.
void GlContext::KeepForRefill(unsigned int name, uint32_t width, uint32_t height) {
    refillable_.push_back(Refillable{name, width, height});
    if (refillable_.size() > kMaxRefillable) {
        DeleteTexture(refillable_.front().name, nullptr);
        refillable_.erase(refillable_.begin());
    }
}

// Only an exact size matches, and the name then belongs to the caller. With two 512 x 512 textures
// kept, a request for 1024 x 512 deletes both and returns 0.
unsigned int GlContext::TakeRefillable(uint32_t width, uint32_t height) {
    for (auto it = refillable_.begin(); it != refillable_.end(); ++it)
        if (it->width == width && it->height == height) {
            const unsigned int name = it->name;
            refillable_.erase(it);
            return name;
        }
    for (const Refillable& unused : refillable_) DeleteTexture(unused.name, nullptr);
    refillable_.clear();
    return 0;
}

GlObjectCounts GlContext::LiveObjects() const {
    GlObjectCounts counts = api_.Live();
    // Pooled textures still exist in GL: five counted textures with two in the pool are reported
    // as three.
    counts.textures -= static_cast<int64_t>(refillable_.size());
    return counts;
}

// Accepts a zero name or a null image. Without a loader the image is simply destroyed with the
// parameter.
void GlContext::DeleteTexture(unsigned int name, std::unique_ptr<GlLoaderImage> image) {
    if (name) {
        MakeCurrent();
        api_.DeleteTextures(1, &name);
    }
    // The storage is refilled later, after the commands that read it.
    if (image && loader_) loader_->Recycle(std::move(image));
}

// Clears the stream only if this buffer is the one in use, so that DrawPrimitive finds null
// instead of a pointer to a destroyed buffer.
void GlContext::ForgetBuffer(GlVertexBuffer* buffer) {
    if (streamSource == buffer) {
        streamSource = nullptr;
        streamStride = 0;
    }
}

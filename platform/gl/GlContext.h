// One OpenGL context on an SDL window, with what every drawing object of it shares: the
// entry points, the shader programs of the fixed pipeline (one per texture-stage set-up
// in use, made on first use), the off-screen target (colour and 16-bit depth) that frames
// are drawn into, the white texture that stands for "no texture", and which texture and
// vertex buffer are in use. Main thread only. Kept alive by the device and by every
// texture and buffer made on it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/gl/GlApi.h"

class GlLoaderImage;
class GlPictureLoader;
class GlTexture;
class GlVertexBuffer;

// How a context is made.
struct GlContextOptions {
    // Picture textures made by a loader on another thread where EGL allows it; false:
    // always uploaded on the drawing thread in bands.
    bool pictureLoader = true;
    // Says why the loader is not used (for --verbose); may be empty.
    std::function<void(const std::string&)> report;
};

// A program of the fixed pipeline for one set-up of texture stage 0, and the matrix last
// given to it (row by row, as UniformMatrix4fv takes it).
struct GlStageProgram {
    unsigned int program = 0;
    int matrixUniform = -1;
    float matrix[16] = {};
    bool matrixSet = false;
};

class GlContext {
public:
    // Creates a context on `window` (an SDL window made for OpenGL), makes it current and
    // prepares a target of `width` x `height` (0: the window's size in pixels). Null when
    // the window has no OpenGL, or the context lacks shaders or framebuffer objects.
    static std::shared_ptr<GlContext> Create(HWND window, uint32_t width, uint32_t height,
                                             const GlContextOptions& options = {});
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    const GlApi& Api() const { return api_; }
    void MakeCurrent();
    // Swaps the window's buffers after the target was copied to it.
    void SwapWindow();
    // The window's size in pixels.
    void WindowSize(uint32_t* width, uint32_t* height) const;

    // Re-creates the target at `width` x `height`; false when it cannot be completed.
    bool CreateTarget(uint32_t width, uint32_t height);
    bool TargetComplete() const { return targetComplete_; }
    uint32_t TargetWidth() const { return width_; }
    uint32_t TargetHeight() const { return height_; }
    unsigned int TargetFramebuffer() const { return framebuffer_; }
    int32_t MaxTextureSize() const { return maxTextureSize_; }

    // Makes the program for texture stage 0 set up as `stage` (colour operation, its two
    // arguments, alpha operation, its two arguments; the device's values) the one in use,
    // building it on first use. Set-ups that draw alike share a program. Null when it
    // cannot be built.
    GlStageProgram* UseStageProgram(const uint32_t stage[6]);
    unsigned int WhiteTexture() const { return whiteTexture_; }
    // Binds the target for drawing unless it is bound already; UnbindTarget tells that
    // another framebuffer was bound since.
    void BindTarget();
    void UnbindTarget() { targetBound_ = false; }

    // GL objects made on this context, not yet deleted and not kept for refilling (for
    // leak checks).
    GlObjectCounts LiveObjects() const;

    // The loader that makes picture textures on other threads; null when there is none
    // (then LoaderAbsence says why). Set when the context is made and never changed, so
    // any thread may read it.
    const std::shared_ptr<GlPictureLoader>& Loader() const { return loader_; }
    const std::string& LoaderAbsence() const { return loaderAbsence_; }
    // Whether the calling thread is the one the context was made on.
    bool OnDrawingThread() const { return std::this_thread::get_id() == thread_; }

    // Texture of stage 0 (null: none). A texture destroyed while bound keeps its GL
    // texture alive until another is bound, as a bound texture is kept by the device.
    // A texture whose storage came from the loader gives its image back to the loader
    // once its GL texture is deleted.
    GlTexture* boundTexture = nullptr;
    unsigned int boundOrphan = 0;
    // `refillable`: a picture texture of `width` x `height` whose storage may be refilled
    // by a later picture of that size (TakeRefillable) instead of being deleted.
    void ForgetTexture(GlTexture* texture, unsigned int name, std::unique_ptr<GlLoaderImage> image = nullptr,
                       bool refillable = false, uint32_t width = 0, uint32_t height = 0);
    void ReleaseOrphan();
    // A released picture texture of `width` x `height` to refill, or 0 when there is none
    // (then released ones of other sizes are deleted, before new storage is made).
    unsigned int TakeRefillable(uint32_t width, uint32_t height);

    GlVertexBuffer* streamSource = nullptr;
    uint32_t streamStride = 0;
    void ForgetBuffer(GlVertexBuffer* buffer);

private:
    GlContext() = default;
    bool BuildVertexShader();
    unsigned int BuildProgram(uint32_t key);
    void DeleteTarget();

    void DeleteTexture(unsigned int name, std::unique_ptr<GlLoaderImage> image);
    void KeepForRefill(unsigned int name, uint32_t width, uint32_t height);

    struct Refillable {
        unsigned int name;
        uint32_t width, height;
    };
    std::vector<Refillable> refillable_;  // oldest first
    bool orphanRefillable_ = false;
    uint32_t orphanWidth_ = 0, orphanHeight_ = 0;

    HWND window_ = nullptr;
    void* sdlContext_ = nullptr;
    std::thread::id thread_;
    std::shared_ptr<GlPictureLoader> loader_;
    std::string loaderAbsence_;
    std::unique_ptr<GlLoaderImage> boundOrphanImage_;
    GlApi api_;
    unsigned int vertexShader_ = 0;
    std::map<uint32_t, GlStageProgram> programs_;  // by the key of the stage set-up
    uint32_t currentKey_ = 0;
    GlStageProgram* current_ = nullptr;
    bool targetBound_ = false;
    unsigned int whiteTexture_ = 0;
    unsigned int framebuffer_ = 0;
    unsigned int colourBuffer_ = 0;
    unsigned int depthBuffer_ = 0;
    bool targetComplete_ = false;
    uint32_t width_ = 0, height_ = 0;
    int32_t maxTextureSize_ = 0;
};

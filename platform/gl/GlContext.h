// One OpenGL context on an SDL window, with what every drawing object of it shares: the
// entry points, the shader program of the fixed pipeline, the off-screen target (colour
// and 16-bit depth) that frames are drawn into, the white texture that stands for "no
// texture", and which texture and vertex buffer are in use. Main thread only. Kept alive
// by the device and by every texture and buffer made on it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"
#include "platform/gl/GlApi.h"

class GlTexture;
class GlVertexBuffer;

class GlContext {
public:
    // Creates a context on `window` (an SDL window made for OpenGL), makes it current and
    // prepares a target of `width` x `height` (0: the window's size in pixels). Null when
    // the window has no OpenGL, or the context lacks shaders or framebuffer objects.
    static std::shared_ptr<GlContext> Create(HWND window, uint32_t width, uint32_t height);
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

    // The program and its uniform locations.
    unsigned int Program() const { return program_; }
    int MatrixUniform() const { return matrixUniform_; }
    int StageUniform(int which) const { return stageUniforms_[which]; }
    unsigned int WhiteTexture() const { return whiteTexture_; }

    // Texture of stage 0 (null: none). A texture destroyed while bound keeps its GL
    // texture alive until another is bound, as a bound texture is kept by the device.
    GlTexture* boundTexture = nullptr;
    unsigned int boundOrphan = 0;
    void ForgetTexture(GlTexture* texture, unsigned int name);
    void ReleaseOrphan();

    GlVertexBuffer* streamSource = nullptr;
    uint32_t streamStride = 0;
    void ForgetBuffer(GlVertexBuffer* buffer);

private:
    GlContext() = default;
    bool BuildProgram();
    void DeleteTarget();

    HWND window_ = nullptr;
    void* sdlContext_ = nullptr;
    GlApi api_;
    unsigned int program_ = 0;
    int matrixUniform_ = -1;
    int stageUniforms_[6] = {-1, -1, -1, -1, -1, -1};
    unsigned int whiteTexture_ = 0;
    unsigned int framebuffer_ = 0;
    unsigned int colourBuffer_ = 0;
    unsigned int depthBuffer_ = 0;
    bool targetComplete_ = false;
    uint32_t width_ = 0, height_ = 0;
    int32_t maxTextureSize_ = 0;
};

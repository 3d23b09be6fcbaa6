// The drawing device on OpenGL. Frames are drawn into an off-screen target with an
// opaque colour buffer and a 16-bit depth buffer and copied to the window by Present.
// The fixed-function stage is a shader program per texture-stage set-up, with GL state
// set from the device's render states as they change; matrices are for row vectors with
// depth 0..1, as the compositor gives them. Main thread, except the texture locks.
#pragma once

#include <map>
#include <memory>

#include "platform/GraphicsDevice.h"
#include "platform/gl/GlApi.h"

class GlContext;
class GlPictureLoader;

class GlGraphicsDevice final : public GraphicsDevice {
public:
    explicit GlGraphicsDevice(std::shared_ptr<GlContext> context);
    ~GlGraphicsDevice() override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) override;
    HRESULT SetVertexShader(uint32_t vertexFormat) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) override;
    HRESULT Clear(uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                  uint32_t stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT SetTexture(uint32_t stage, Texture* texture) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, D3DPOOL pool,
                               std::unique_ptr<VertexBuffer>* buffer) override;
    HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, std::unique_ptr<Texture>* texture) override;
    HRESULT CreateTextureFromFileInMemory(const void* data, size_t size, std::unique_ptr<Texture>* texture) override;
    HRESULT DecodePictureFile(const void* data, size_t size, std::unique_ptr<DecodedPicture>* picture) override;
    HRESULT CreateTextureUpload(std::unique_ptr<DecodedPicture> picture,
                                std::unique_ptr<TextureUpload>* upload) override;
    HRESULT GetFrontBufferData(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) override;

    // Waits until the GL has finished every command given so far (for measurements).
    void Finish();
    // GL objects alive on the device's context (for leak checks).
    GlObjectCounts LiveObjects() const;
    // The loader that makes picture textures off this thread; null when there is none.
    GlPictureLoader* PictureLoader() const;

private:
    // Sets the GL state, the matrix, the texture and its sampling for a draw; false
    // when nothing may be drawn.
    bool PrepareDraw(uint32_t stride);
    void SetVertexPointers(const uint8_t* base, uint32_t stride);

    // The fixed GL state as last set, so that a draw sets only what changed; -1 unknown.
    struct AppliedState {
        int depthTest = -1, depthWrite = -1, cull = -1, blend = -1, colourWrite = -1;
        unsigned int depthFunc = 0, cullFace = 0, sourceBlend = 0, destBlend = 0;
    };

    std::shared_ptr<GlContext> context_;
    AppliedState applied_;
    bool matrixChanged_ = true;  // world, view or projection changed since the last draw
    D3DMATRIX all_;              // their product in GL's clip range
    std::map<uint32_t, uint32_t> renderStates_;
    std::map<uint32_t, uint32_t> stageStates_;
    D3DMATRIX world_, view_, projection_;
    uint32_t vertexFormat_ = 0;
    bool inScene_ = false;
};

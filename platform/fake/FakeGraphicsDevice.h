// A drawing device for tests: it keeps the state it is given, answers from its script
// and records every call in order. It draws no pixels.
#pragma once

#include <string>

#include "platform/GraphicsDevice.h"

struct FakeGraphicsScript;
class FakeVertexBuffer;

class FakeGraphicsDevice final : public GraphicsDevice {
public:
    explicit FakeGraphicsDevice(FakeGraphicsScript& script);
    ~FakeGraphicsDevice() override;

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
    // A picture file's texture is named by the file's first line (at most 40 bytes); the
    // bytes are refused when empty or when they begin with "broken".
    HRESULT CreateTextureFromFileInMemory(const void* data, size_t size, std::unique_ptr<Texture>* texture) override;
    // Named and refused as above; recorded in the script's decodes with the calling
    // thread. A decoded picture is 1 x decodedPictureRows texels.
    HRESULT DecodePictureFile(const void* data, size_t size, std::unique_ptr<DecodedPicture>* picture) override;
    // Records "CreateTextureUpload <name>", each band "Continue <name> <rows uploaded>"
    // and "Finish <name>"; the finished texture counts as a file texture.
    HRESULT CreateTextureUpload(std::unique_ptr<DecodedPicture> picture,
                                std::unique_ptr<TextureUpload>* upload) override;
    HRESULT GetFrontBufferData(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) override;

private:
    // The colour-write state set last (all channels until one is set).
    uint32_t ColourWrite() const;

    FakeGraphicsScript& script_;
    std::string boundTexture_ = "none";
    FakeVertexBuffer* stream_ = nullptr;
    uint32_t streamStride_ = 0;
    int buffersMade_ = 0;
    int videoTexturesMade_ = 0;
};

// The drawing device the compositor draws through, with its textures and vertex
// buffers: the operations the compositor and the texture renderer rely on, results as
// HRESULTs.
//
// Threads: every operation runs on the main thread, except Texture::LockRect and
// Texture::UnlockRect, which the media streaming thread may call on a texture while the
// main thread draws with it. Objects a create call returns are owned by the caller and
// must be destroyed before the device that made them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GraphicsTypes.h"
#include "platform/WinTypes.h"

class Texture {
public:
    virtual ~Texture() = default;
    // Size and format of level 0 (the only level drawn). The format is D3DFMT_X8R8G8B8
    // for a picture whose every texel has alpha 255, else D3DFMT_A8R8G8B8.
    virtual HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // Gives write access to `rect` of `level` (null: the whole level) until UnlockRect:
    // rows of 32-bit BGRA texels, first row at the top, `Pitch` bytes apart, `pBits` at
    // the rectangle's top-left texel. Only the texels of the rectangle are taken as
    // written. Any thread; a texture made from a file cannot be locked, nor a rectangle
    // that is empty or reaches outside the level (D3DERR_INVALIDCALL).
    virtual HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect) = 0;
    // Ends the write of LockRect; the main thread draws the new texels from then on.
    // Same thread as the LockRect.
    virtual HRESULT UnlockRect(uint32_t level) = 0;
};

// A picture file decoded for a texture of the device that decoded it. Owned by whoever
// holds it; any thread may hold or destroy it.
class DecodedPicture {
public:
    virtual ~DecodedPicture() = default;
    // Size of the texture it becomes, in texels.
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
};

// A texture being filled from a decoded picture in parts, so that no single call holds
// the main thread for the whole picture. Main thread only; destroy before the device.
class TextureUpload {
public:
    virtual ~TextureUpload() = default;
    // Uploads the next rows, about `maxBytes` of texels (at least one row). `*done` is
    // true once every row is uploaded.
    virtual HRESULT Continue(size_t maxBytes, bool* done) = 0;
    // Uploads the rows that are left and hands over the texture; once.
    virtual HRESULT Finish(std::unique_ptr<Texture>* texture) = 0;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    // A writable pointer to `size` bytes from `offset` (0 and 0 mean the whole buffer).
    virtual HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) = 0;
    // Selects the vertex layout by its format bits (the compositor uses 0x152 only).
    virtual HRESULT SetVertexShader(uint32_t vertexFormat) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) = 0;

    // Clears the colour buffer to `colour` and/or the depth buffer to `z` (`flags`:
    // D3DCLEAR_TARGET, D3DCLEAR_ZBUFFER). `rectCount` must be 0: only whole clears.
    virtual HRESULT Clear(uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Shows the finished picture.
    virtual HRESULT Present() = 0;
    // Makes a lost device usable again with `parameters`.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;

    // Binds `texture` (null: none, which draws as opaque white) to `stage`; the device
    // keeps no ownership. The texture stays bound until the next SetTexture.
    virtual HRESULT SetTexture(uint32_t stage, Texture* texture) = 0;
    // Draws from vertices in the caller's memory.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;

    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, D3DPOOL pool,
                                       std::unique_ptr<VertexBuffer>* buffer) = 0;
    virtual HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    // Draws from the buffer of stream 0.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;

    // A lockable texture of at least `width` x `height` texels (sizes are rounded up to
    // powers of two); the format it really has is given by GetLevelDesc. Any thread.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, std::unique_ptr<Texture>* texture) = 0;
    // A texture from the bytes of a BMP, JPEG or PNG file; it fills the texture
    // coordinates 0..1 with the picture's first row at v = 0. D3DXERR_INVALIDDATA when the
    // bytes are no readable picture.
    virtual HRESULT CreateTextureFromFileInMemory(const void* data, size_t size,
                                                  std::unique_ptr<Texture>* texture) = 0;
    // The two halves of CreateTextureFromFileInMemory, for loading ahead of time: the
    // decode (any thread, results as above; on another thread than the main one the
    // device may also make and fill the texture's storage there), and a texture made
    // from its result in parts (main thread; the upload takes the picture). A texture
    // made this way equals the one CreateTextureFromFileInMemory makes from the same
    // bytes.
    virtual HRESULT DecodePictureFile(const void* data, size_t size, std::unique_ptr<DecodedPicture>* picture) = 0;
    virtual HRESULT CreateTextureUpload(std::unique_ptr<DecodedPicture> picture,
                                        std::unique_ptr<TextureUpload>* upload) = 0;

    // The last presented picture, `width` x `height` 32-bit BGRA pixels (alpha 255),
    // first row at the top.
    virtual HRESULT GetFrontBufferData(std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) = 0;
};

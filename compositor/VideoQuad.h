// A layer that carries one of the three video textures (0 live, 1 and 2 the delayed
// pictures) and draws its rectangle from a vertex buffer of the device. It is always
// white, its alpha is its start alpha and its size its start size. Main thread only; the
// video texture itself is written by the media streaming thread under its busy flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "compositor/Layer.h"

class GraphicsDevice;
class Texture;
class VertexBuffer;

class VideoQuad : public Layer {
public:
    static constexpr uint32_t kBufferBytes = 8 * kLayerVertexStride;  // room for eight vertices
    static constexpr uint32_t kUsedBytes = 4 * kLayerVertexStride;
    // The result of Advance when the buffer cannot be written.
    static constexpr float kNotAdvanced = 1.1f;

    // `busyFlags`: the three flags that are 1 while the streaming thread writes a video
    // texture; they must outlive the quad.
    VideoQuad(int32_t index, const std::atomic<uint16_t>* busyFlags);
    ~VideoQuad() override;

    // Fills the vertex buffer with a parked, zero-height rectangle.
    void ResetGeometry();
    // The layer's set-up redone for the quad: the start size is taken only when given,
    // and the strip is written to the vertex buffer. Nothing happens without a buffer or
    // when it cannot be locked.
    void SetMotion(float startX, float startY, float endX, float endY, float step, float width, float height,
                   float depth, int32_t mode, float offsetX, float offsetY) override;
    // Moves the centre one step; t is not clamped at 1 and the centre stops at the last
    // t not above 1. kNotAdvanced without a buffer or when it cannot be locked.
    float Advance() override;
    // Waits while busy flag `busyIndex` is 1 (30 ms steps, no time-out), binds the video
    // texture (none when there is none) and draws the strip. Nothing without a buffer.
    HRESULT Draw(GraphicsDevice* device, uint16_t busyIndex);
    // Drops the video texture.
    void ReleaseCameraTexture();

    int32_t index;
    std::unique_ptr<Texture> videoTexture;
    std::unique_ptr<VertexBuffer> vertexBuffer;

private:
    // Copies the four vertices into the locked buffer `data` and unlocks it.
    void Upload(uint8_t* data);

    const std::atomic<uint16_t>* busyFlags_;
};

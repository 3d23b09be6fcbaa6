// A layer that carries one of the three video textures (0 live, 1 and 2 the delayed
// pictures) and draws its rectangle from a vertex buffer of the device. It is always
// white, its alpha is its start alpha and its size its start size. Main thread only; the
// video texture itself is written by the media streaming thread under its busy flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
    // The longest wait for a busy texture, in pauses of kBusyPauseMs.
    static constexpr int kBusyPauseLimit = 4;
    static constexpr int kBusyPauseMs = 30;

    // Waits while busy flag `busyIndex` is 1, in pauses of 30 ms, then binds the video
    // texture (none when there is none) and draws the strip. Nothing without a buffer.
    // The wait is bounded: a flag still 1 after kBusyPauseLimit pauses (a streaming
    // thread that stalled or died) no longer holds the main thread; the texture then
    // draws the last complete frame it holds, and later draws do not wait for that flag
    // again until it has been seen at 0.
    HRESULT Draw(GraphicsDevice* device, uint16_t busyIndex);
    // How Draw pauses; the real clock unless a test replaces it. Main thread.
    std::function<void(int milliseconds)> pause;
    // Drops the video texture.
    void ReleaseCameraTexture();

    int32_t index;
    std::unique_ptr<Texture> videoTexture;
    std::unique_ptr<VertexBuffer> vertexBuffer;

private:
    // Copies the four vertices into the locked buffer `data` and unlocks it.
    void Upload(uint8_t* data);

    const std::atomic<uint16_t>* busyFlags_;
    // The flag stayed 1 through a whole bounded wait and has not been seen at 0 since.
    bool busyStuck_ = false;
};

/*
 * Keeps a rectangle of four vertices in main memory and copies it whole into a device vertex
 * buffer. SetMotion fixes the path, size and first corners, Advance moves the centre along that
 * path by t, and Draw binds the video texture and draws the strip. The methods that write vertices
 * lock the buffer before touching any state and end in Upload, which holds the only Unlock. The
 * buffer is attached from outside; until then they and Draw do nothing.
 */
#include "compositor/VideoQuad.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "compositor/ColourPacking.h"
#include "platform/GraphicsDevice.h"

namespace {

constexpr uint32_t kBusyFlagCount = 3;

// White leaves the texel's colour unchanged under the modulate stage, so only the top byte, the
// alpha, has an effect.
D3DCOLOR WhiteWithAlpha(float alpha) { return (LowByteOf(alpha) << 24) | 0x00FFFFFFu; }

}  // namespace

VideoQuad::VideoQuad(int32_t quadIndex, const std::atomic<uint16_t>* busyFlags)
    : pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      index(quadIndex),
      busyFlags_(busyFlags) {}

VideoQuad::~VideoQuad() {
    vertexBuffer.reset();
    videoTexture.reset();
}

void VideoQuad::Upload(uint8_t* data) {
    std::memcpy(data, vertices.data(), kUsedBytes);
    vertexBuffer->Unlock();
}

void VideoQuad::ResetGeometry() {
    uint8_t* data = nullptr;
    if (!vertexBuffer || FAILED(vertexBuffer->Lock(0, kUsedBytes, &data, 0)) || !data) return;
    struct Slot {
        float x, tu, tv;
    };
    static constexpr Slot kParked[4] = {{-90, -0.005f, -0.01f}, {-10, 0.63f, -0.01f}, {-90, -0.005f, 0.95f},
                                        {-10, 0.63f, 0.95f}};
    for (int i = 0; i < 4; ++i) {
        LayerVertex& v = vertices[static_cast<size_t>(i)];
        v = LayerVertex{kParked[i].x, 0, 0, 0, 0, 1, 0xFFFFFFFFu, kParked[i].tu, kParked[i].tv};
    }
    Upload(data);
}

// An end coordinate, step or size that is not given keeps its earlier value, and an offset is
// added only to a coordinate that is given.
void VideoQuad::SetMotion(float sx, float sy, float ex, float ey, float st, float wd, float ht, float newDepth,
                          int32_t newMode, float ox, float oy) {
    uint8_t* data = nullptr;
    if (!vertexBuffer || FAILED(vertexBuffer->Lock(0, kUsedBytes, &data, 0)) || !data) return;
    startX = Given(sx) ? sx + ox : (vertices[2].x + vertices[0].x) / 2.0f;
    startY = Given(sy) ? sy + oy : (vertices[2].y + vertices[0].y) / 2.0f;
    if (Given(ex)) endX = ex + ox;
    if (Given(ey)) endY = ey + oy;
    if (Given(st)) step = st;
    if (Given(ht)) startHalfHeight = ht * 0.5f;
    if (Given(wd)) startHalfWidth = wd * 0.5f;
    t = 0;
    mode = newMode;
    // This mode keeps depth and elapsed, but t has already gone back to 0, so the path restarts in
    // either case.
    if (mode != kKeepRunningMode) {
        elapsed = 0;
        depth = newDepth;
    }
    const float x = startX, y = startY, hw = startHalfWidth, hh = startHalfHeight;
    const D3DCOLOR colour = WhiteWithAlpha(startAlpha);
    // Triangle-strip order. The texture's first row (the bottom line of the camera
    // picture) lies at the top until the next Advance.
    WriteVertex(x - hw, y + hh, depth, 0, 0, 1, colour, 0, 0.01f, 0);
    WriteVertex(x + hw, y + hh, depth, 0, 0, 1, colour, 0.625f, 0.01f, 1);
    WriteVertex(x - hw, y - hh, depth, 0, 0, 1, colour, 0, 0.929f, 2);
    WriteVertex(x + hw, y - hh, depth, 0, 0, 1, colour, 0.625f, 0.929f, 3);
    Upload(data);
}

float VideoQuad::Advance() {
    uint8_t* data = nullptr;
    if (!vertexBuffer || FAILED(vertexBuffer->Lock(0, kUsedBytes, &data, 0)) || !data) return kNotAdvanced;
    // With start -50, end 10 and step 0.4, successive calls place the centre at -50, -26 and -2. t
    // is then 1.2, so later calls rewrite the same vertices and the centre does not reach 10.
    if (!(t > 1.0f)) {
        const float u = 1.0f - t;
        const float cx = u * startX + t * endX;
        const float cy = u * startY + t * endY;
        const float hw = startHalfWidth, hh = startHalfHeight;
        // Squeezes depth into a narrow band and keeps its order: depth 0 gives 14 and depth 16
        // gives 15. SetMotion writes depth itself as z, which the first Advance after it replaces.
        const float z = depth * 0.0625f + 14.0f;
        const D3DCOLOR colour = WhiteWithAlpha(startAlpha);
        // Positions only; texture coordinates stay. Slot 0 (tv 0.01) now lies at the
        // bottom, so the picture stands upright.
        const float xs[4] = {cx - hw, cx + hw, cx - hw, cx + hw};
        const float ys[4] = {cy - hh, cy - hh, cy + hh, cy + hh};
        for (int i = 0; i < 4; ++i) {
            LayerVertex& v = vertices[static_cast<size_t>(i)];
            v.x = xs[i];
            v.y = ys[i];
            v.z = z;
            v.diffuse = colour;
        }
        // The quad turns by its own angle, which nothing sets: the live picture keeps
        // its orientation even when a scene gives it start and end angles.
        if (startAngle != 0.0f || endAngle != 0.0f) TurnVertices(cx, cy, quadAngle);
        t = t + step;
    }
    Upload(data);
    return t;
}

HRESULT VideoQuad::Draw(GraphicsDevice* device, uint16_t busyIndex) {
    if (!vertexBuffer || !device) return S_OK;
    if (busyFlags_ && busyIndex < kBusyFlagCount) {
        const std::atomic<uint16_t>& flag = busyFlags_[busyIndex];
        if (flag.load(std::memory_order_acquire) != 1) {
            busyStuck_ = false;
        } else if (!busyStuck_) {
            int pauses = 0;
            // At most 4 pauses of 30 ms, 120 ms in all. busyStuck_ is a single flag per quad, so a
            // given quad must be drawn with the same busyIndex every time.
            while (flag.load(std::memory_order_acquire) == 1 && pauses < kBusyPauseLimit) {
                pause(kBusyPauseMs);
                ++pauses;
            }
            // Read once more, so a flag cleared during the last pause does not count as stuck.
            busyStuck_ = flag.load(std::memory_order_acquire) == 1;
        }
    }
    device->SetTexture(0, videoTexture.get());
    device->SetStreamSource(0, vertexBuffer.get(), kLayerVertexStride);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    return S_OK;
}

void VideoQuad::ReleaseCameraTexture() { videoTexture.reset(); }

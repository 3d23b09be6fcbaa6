// The renderer at the end of the capture graph. Each camera frame (24-bit BGR) becomes
// the live video texture and a slot of the frame ring, and the frames 45 × (N − k)
// older are copied from the ring into delayed texture k (k = 1 .. N − 1; with N = 3,
// texture 1 shows the picture 90 frames old and texture 2 the picture 45 frames old).
//
// Threads: CheckMediaType, SetMediaType, construction and destruction on the main
// thread, while nothing streams; DoRenderSample on the streaming thread. The ring, the
// slot states and writeIndex are touched only by DoRenderSample once streaming runs.
// The textures are shared with the drawing side through their own locks and the busy
// flags of the VideoTextureHost.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "capture/VideoTextureHost.h"
#include "platform/CaptureSystem.h"
#include "platform/GraphicsTypes.h"

class Texture;

class TextureRenderer final : public VideoRendererFilter, public std::enable_shared_from_this<TextureRenderer> {
public:
    static constexpr int32_t kRingSlots = 225;
    static constexpr int32_t kDelayStep = 45;
    static constexpr int32_t kMaxTextures = 5;
    // The largest frame side taken, in pixels.
    static constexpr int32_t kMaxSide = 4096;
    enum SlotState : uint16_t { Empty = 0, Writing = 1, Complete = 2 };

    // Sets `*result` to S_OK; `textureCount` (1 .. kMaxTextures, and no more than the
    // host has places for) textures are made when the media type is set. Nothing else
    // is prepared.
    TextureRenderer(HRESULT* result, int32_t textureCount, VideoTextureHost host);
    // Frees the ring. The textures stay with their holders.
    ~TextureRenderer() override;
    TextureRenderer(const TextureRenderer&) = delete;
    TextureRenderer& operator=(const TextureRenderer&) = delete;

    // The one input pin, which holds a reference on this renderer. The renderer must be
    // owned by a std::shared_ptr.
    HRESULT EnumFirstPin(std::unique_ptr<Pin>* pin);

    // Only uncompressed 24-bit RGB video described by a VIDEOINFOHEADER: E_INVALIDARG for
    // another format type, E_FAIL for another major type or subtype.
    HRESULT CheckMediaType(const MediaType& type) override;
    // Takes the frame size, makes the textures and the ring. VFW_E_TYPE_NOT_ACCEPTED for a
    // texture format other than 32-bit A8R8G8B8 or 16-bit A1R5G5B5, a texture smaller than
    // the frame, or an unusable frame size; E_OUTOFMEMORY when the ring cannot be had; a
    // texture's own error when it cannot be made.
    HRESULT SetMediaType(const MediaType& type) override;
    // Writes one frame: live texture and ring slot, then each delayed texture.
    HRESULT DoRenderSample(MediaSample& sample) override;

    // The number (0 at the first frame after the media type was set) of the frame that
    // texture k holds, or −1 while it holds none. Any thread.
    int32_t TextureFrame(int k) const;

    // Fields, in their declared order.
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    int32_t sourcePitch = 0;
    D3DFORMAT textureFormat = D3DFMT_UNKNOWN;
    int32_t textureCount = 0;
    std::array<uint8_t*, kRingSlots> slots{};
    std::array<uint16_t, kRingSlots> slotStates{};
    int32_t writeIndex = 0;
    int32_t frameBytes = 0;
    int32_t rowBytes = 0;

private:
    void FreeRing();
    // Writes rows of the 32-bit slot `slot` into the locked texture rows at `bits`.
    void CopySlotToTexture(const uint8_t* slot, uint8_t* bits, int32_t pitch) const;
    // Bytes of one texture row that the frame fills.
    int32_t TextureRowBytes() const;

    VideoTextureHost host_;
    std::unique_ptr<uint8_t[]> ring_;  // the slots' memory, one block
    std::array<Texture*, kMaxTextures> textures_{};
    // Frame number of each slot and each texture, −1 for none.
    std::array<int32_t, kRingSlots> slotFrame_{};
    std::array<std::atomic<int32_t>, kMaxTextures> textureFrame_;
    int32_t frameCounter_ = 0;
};

/*
 * Turns 24-bit BGR samples into opaque texels and spreads them over several textures: texture 0
 * gets the sample just delivered, the others are filled from a ring of converted frames.
 * SetMediaType has to succeed first, since it makes the textures and the ring; DoRenderSample then
 * takes one sample per call, converts it into the slot at writeIndex, fills the textures and only
 * then moves on. The textures belong to the host's places, and plain pointers to them are kept
 * here. Busy flags and atomic frame numbers tell other threads which texture is being written and
 * which frame it holds.
 */
#include "capture/TextureRenderer.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/GraphicsDevice.h"

namespace {

// One BGR pixel as a 32-bit BGRA texel with alpha 255.
inline uint32_t Texel32(const uint8_t* bgr) {
    return static_cast<uint32_t>(bgr[0]) | (static_cast<uint32_t>(bgr[1]) << 8) |
           (static_cast<uint32_t>(bgr[2]) << 16) | 0xFF000000u;
}

// A 32-bit BGRA texel as A1R5G5B5 with the alpha bit set.
inline uint16_t Texel16(uint32_t bgra) {
    // Keeps the top five bits of each colour. B 255, G 128, R 64 become 31, 16 and 8, which pack
    // with the alpha bit to 0xA21F.
    const uint32_t b = (bgra >> 3) & 0x1Fu, g = (bgra >> 11) & 0x1Fu, r = (bgra >> 19) & 0x1Fu;
    return static_cast<uint16_t>(0x8000u | (r << 10) | (g << 5) | b);
}

// Converts one row of `width` BGR pixels into opaque 32-bit texels at `slot`,
// four pixels (twelve bytes) at a time where it can.
void ConvertRow(const uint8_t* source, int32_t width, uint8_t* slot) {
    int32_t x = 0;
    // The four-pixel shuffle reads bytes as little-endian words.
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4) {
            // The words hold bytes 0-3, 4-7 and 8-11. Pixel 1 is bytes 3, 4 and 5: the top byte of
            // a, then the low two of b moved up by eight bits. The neighbour's byte that lands in
            // the alpha position does no harm, because OR with 0xFF000000 covers it.
            uint32_t a, b, c;
            std::memcpy(&a, source + 3 * x, 4);
            std::memcpy(&b, source + 3 * x + 4, 4);
            std::memcpy(&c, source + 3 * x + 8, 4);
            const uint32_t texels[4] = {
                a | 0xFF000000u,
                (a >> 24) | (b << 8) | 0xFF000000u,
                (b >> 16) | (c << 16) | 0xFF000000u,
                (c >> 8) | 0xFF000000u,
            };
            std::memcpy(slot + 4 * x, texels, 16);
        }
    }
    // Takes the last one to three pixels of a row, or the whole row on a big-endian machine.
    for (; x < width; ++x) {
        const uint32_t texel = Texel32(source + 3 * x);
        std::memcpy(slot + 4 * x, &texel, 4);
    }
}

// A row of 32-bit texels as A1R5G5B5 texels.
void NarrowRow(const uint8_t* from, int32_t width, uint8_t* to) {
    for (int32_t x = 0; x < width; ++x) {
        uint32_t texel;
        std::memcpy(&texel, from + 4 * x, 4);
        const uint16_t small = Texel16(texel);
        std::memcpy(to + 2 * x, &small, 2);
    }
}

}  // namespace

// Obtains nothing and so reports S_OK; the count and the host are checked in SetMediaType. Frame
// number -1 means no frame yet.
TextureRenderer::TextureRenderer(HRESULT* result, int32_t count, VideoTextureHost host)
    : textureCount(count), host_(std::move(host)) {
    slotFrame_.fill(-1);
    for (auto& frame : textureFrame_) frame.store(-1, std::memory_order_relaxed);
    if (result) *result = S_OK;
}

TextureRenderer::~TextureRenderer() {
    FreeRing();
    frameBytes = 0;
    writeIndex = 0;
}

void TextureRenderer::FreeRing() {
    ring_.reset();
    slots.fill(nullptr);
    slotStates.fill(Empty);
    slotFrame_.fill(-1);
}

HRESULT TextureRenderer::EnumFirstPin(std::unique_ptr<Pin>* pin) {
    if (!pin) return E_POINTER;
    // The pin is handed a shared reference, so this works only on a renderer that a shared_ptr
    // owns.
    std::shared_ptr<TextureRenderer> self = weak_from_this().lock();
    if (!self) return E_FAIL;
    *pin = std::make_unique<RendererInputPin>(std::move(self));
    return S_OK;
}

HRESULT TextureRenderer::CheckMediaType(const MediaType& type) {
    if (type.formattype != MediaFormatType::VideoInfo) return E_INVALIDARG;
    if (type.majortype != MediaMajorType::Video) return E_FAIL;
    if (type.subtype == MediaSubtype::RGB24) return S_OK;
    return E_FAIL;
}

HRESULT TextureRenderer::SetMediaType(const MediaType& type) {
    const int64_t width = type.video.biWidth;
    // The sign of biHeight only gives the row order, and rows are copied in memory order. Widening
    // to 64 bits first keeps the most negative 32-bit height from overflowing.
    const int64_t height = std::llabs(static_cast<int64_t>(type.video.biHeight));
    // A frame size no texture can hold is refused before anything is made.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return VFW_E_TYPE_NOT_ACCEPTED;
    const int32_t count = textureCount;
    if (count < 1 || count > kMaxTextures || static_cast<size_t>(count) > host_.textures.size() || !host_.device)
        return VFW_E_TYPE_NOT_ACCEPTED;
    videoWidth = static_cast<int32_t>(width);
    videoHeight = static_cast<int32_t>(height);
    // Source rows are padded to four bytes: 321 pixels take 963 bytes and a pitch of 964, while
    // 320 take exactly 960.
    sourcePitch = (3 * videoWidth + 3) & ~3;

    D3DSURFACE_DESC desc;
    bool largeEnough = true;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<Texture>* place = host_.textures[static_cast<size_t>(i)];
        if (!place) return VFW_E_TYPE_NOT_ACCEPTED;
        HRESULT hr = host_.device->CreateTexture(static_cast<uint32_t>(videoWidth), static_cast<uint32_t>(videoHeight),
                                                 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, place);
        if (FAILED(hr)) return hr;
        if (!*place) return E_FAIL;
        textures_[static_cast<size_t>(i)] = place->get();
        hr = (*place)->GetLevelDesc(0, &desc);
        if (FAILED(hr)) return hr;
        if (desc.Width < static_cast<uint32_t>(videoWidth) || desc.Height < static_cast<uint32_t>(videoHeight))
            largeEnough = false;
    }
    // Size and format are judged by what the textures report, not by what was asked for. The
    // format then selects between a plain row copy and NarrowRow.
    textureFormat = desc.Format;
    if (textureFormat != D3DFMT_A8R8G8B8 && textureFormat != D3DFMT_A1R5G5B5) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!largeEnough) return VFW_E_TYPE_NOT_ACCEPTED;

    frameBytes = videoWidth * videoHeight * 4;
    rowBytes = videoWidth * 4;

    // The whole ring at once; a connection without it is refused.
    FreeRing();
    const size_t ringBytes = static_cast<size_t>(kRingSlots) * static_cast<size_t>(frameBytes);
    // The bytes are left uninitialised; the Empty state is what keeps a slot from being copied
    // before it is written.
    ring_.reset(new (std::nothrow) uint8_t[ringBytes]);
    if (!ring_) {
        frameBytes = 0;
        return E_OUTOFMEMORY;
    }
    for (int32_t s = 0; s < kRingSlots; ++s)
        slots[static_cast<size_t>(s)] = ring_.get() + static_cast<size_t>(s) * static_cast<size_t>(frameBytes);
    slotStates.fill(Empty);
    for (auto& frame : textureFrame_) frame.store(-1, std::memory_order_relaxed);
    frameCounter_ = 0;
    writeIndex = 0;
    return S_OK;
}

int32_t TextureRenderer::TextureRowBytes() const {
    return textureFormat == D3DFMT_A1R5G5B5 ? videoWidth * 2 : rowBytes;
}

void TextureRenderer::CopySlotToTexture(const uint8_t* slot, uint8_t* bits, int32_t pitch) const {
    if (textureFormat == D3DFMT_A8R8G8B8) {
        for (int32_t y = 0; y < videoHeight; ++y)
            std::memcpy(bits + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        slot + static_cast<size_t>(y) * static_cast<size_t>(rowBytes), static_cast<size_t>(rowBytes));
        return;
    }
    for (int32_t y = 0; y < videoHeight; ++y)
        NarrowRow(slot + static_cast<size_t>(y) * static_cast<size_t>(rowBytes), videoWidth,
                  bits + static_cast<size_t>(y) * static_cast<size_t>(pitch));
}

HRESULT TextureRenderer::DoRenderSample(MediaSample& sample) {
    // No media type, no ring: nothing can be written.
    if (!ring_ || frameBytes <= 0) return E_FAIL;
    const uint8_t* source = nullptr;
    if (FAILED(sample.GetPointer(&source)) || !source) return E_FAIL;
    // A sample shorter than one frame would be read past its end.
    const int64_t needed = static_cast<int64_t>(sourcePitch) * (videoHeight - 1) + 3 * static_cast<int64_t>(videoWidth);
    if (sample.GetActualDataLength() < needed) return E_FAIL;

    const int32_t w = writeIndex;
    uint8_t* slot = slots[static_cast<size_t>(w)];
    // Until the conversion is done the slot is not Complete, so the backward search below passes
    // over it if this call fails early.
    slotStates[static_cast<size_t>(w)] = Writing;

    std::atomic<uint16_t>* busy = host_.busy;
    Texture* live = textures_[0];
    D3DLOCKED_RECT locked;
    // Only the frame's corner of each texture is written, and so uploaded.
    const RECT frame{0, 0, videoWidth, videoHeight};
    if (!live || FAILED(live->LockRect(0, &locked, &frame))) return E_FAIL;
    // Raised only after the lock succeeded, so the early return above cannot leave it at 1.
    if (busy) busy[0].store(1, std::memory_order_release);
    const bool fits = locked.pBits && locked.Pitch >= TextureRowBytes();
    if (fits) {
        // Each row is converted into the slot once and copied from there, still in
        // the cache, into the live texture.
        const bool texture16 = textureFormat == D3DFMT_A1R5G5B5;
        auto* bits = static_cast<uint8_t*>(locked.pBits);
        for (int32_t y = 0; y < videoHeight; ++y) {
            uint8_t* slotRow = slot + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
            uint8_t* textureRow = bits + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
            ConvertRow(source + static_cast<size_t>(y) * static_cast<size_t>(sourcePitch), videoWidth, slotRow);
            if (texture16)
                NarrowRow(slotRow, videoWidth, textureRow);
            else
                std::memcpy(textureRow, slotRow, static_cast<size_t>(rowBytes));
        }
        slotStates[static_cast<size_t>(w)] = Complete;
        slotFrame_[static_cast<size_t>(w)] = frameCounter_;
    }
    const HRESULT unlocked = live->UnlockRect(0);
    // The flag goes back to 0 even when the unlock fails: the drawing side must
    // never wait for a texture that nobody writes.
    if (busy) busy[0].store(0, std::memory_order_release);
    if (!fits || FAILED(unlocked)) return E_FAIL;
    // Stored after the unlock, so a reader never sees the number before the pixels are in place.
    textureFrame_[0].store(frameCounter_, std::memory_order_release);

    const int32_t n = textureCount;
    for (int32_t k = 1; k < n; ++k) {
        Texture* texture = textures_[static_cast<size_t>(k)];
        if (!texture || FAILED(texture->LockRect(0, &locked, &frame))) return E_FAIL;
        if (busy) busy[k].store(1, std::memory_order_release);
        // With n = 3, textures 1 and 2 look 3 and 4 times kDelayStep slots ahead of w. In a full
        // ring, a slot d ahead (0 < d < kRingSlots) was written kRingSlots - d frames ago, so a
        // larger offset within the ring means a shorter delay. With more than six textures the sum
        // can be negative, and % keeps the sign, hence the correction.
        int32_t target = ((k - n + 5) * kDelayStep + w) % kRingSlots;
        if (target < 0) target += kRingSlots;
        // While the ring is still filling, an Empty target falls back to slot 0, the first frame
        // since SetMediaType. Otherwise the search steps back to the nearest Complete slot; the
        // step limit ends it when there is none, and the check on the state then fails the call.
        int32_t from = 0;
        if (slotStates[static_cast<size_t>(target)] != Empty) {
            from = target;
            for (int32_t steps = 0; steps <= kRingSlots && slotStates[static_cast<size_t>(from)] != Complete; ++steps)
                from = from == 0 ? kRingSlots - 1 : from - 1;
        }
        const bool copied =
            locked.pBits && locked.Pitch >= TextureRowBytes() && slotStates[static_cast<size_t>(from)] == Complete;
        if (copied)
            CopySlotToTexture(slots[static_cast<size_t>(from)], static_cast<uint8_t*>(locked.pBits), locked.Pitch);
        const HRESULT done = texture->UnlockRect(0);
        if (busy) busy[k].store(0, std::memory_order_release);
        if (!copied || FAILED(done)) return E_FAIL;
        textureFrame_[static_cast<size_t>(k)].store(slotFrame_[static_cast<size_t>(from)], std::memory_order_release);
    }

    // Reached only when every texture was filled. After a failure the next sample reuses the same
    // slot and frame number, so the ring gets no gaps.
    writeIndex = (w + 1) % kRingSlots;
    ++frameCounter_;
    return S_OK;
}

// Gives -1 for an index out of range as well as for a texture without a frame. The acquire load
// pairs with the release stores in DoRenderSample.
int32_t TextureRenderer::TextureFrame(int k) const {
    if (k < 0 || k >= kMaxTextures || k >= textureCount) return -1;
    return textureFrame_[static_cast<size_t>(k)].load(std::memory_order_acquire);
}

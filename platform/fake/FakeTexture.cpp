/*
 * Models a texture with a single level, whose texels lie in a plain vector. LockRect hands out a
 * pointer straight into that vector, and Texel and Texel16 read the same memory back. Counts and
 * the release record go to the shared script, which must outlive the texture.
 */
#include "platform/fake/FakeTexture.h"

#include <cstring>

#include "platform/fake/FakeGraphicsScript.h"

// Storage is four bytes a texel whatever the format, so a 16-bit texture fills only the first
// half.
FakeTexture::FakeTexture(FakeGraphicsScript& script, std::string name, uint32_t width, uint32_t height,
                         bool lockable)
    : script_(script), name_(std::move(name)), width_(width), height_(height), lockable_(lockable),
      format_(lockable ? script.lockableTextureFormat : D3DFMT_A8R8G8B8),
      texels_(lockable ? static_cast<size_t>(width) * height : 0) {
    ++script_.texturesAlive;
}

FakeTexture::~FakeTexture() {
    --script_.texturesAlive;
    script_.calls.push_back("Release texture " + name_);
}

HRESULT FakeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Width = width_;
    desc->Height = height_;
    desc->Pool = D3DPOOL_MANAGED;
    desc->Usage = 0;
    desc->Size = width_ * height_ * 4;
    return S_OK;
}

HRESULT FakeTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect) {
    if (level != 0 || !locked || !lockable_ || script_.textureLockFails) return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    const RECT r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    // The mutex stays held until UnlockRect, so a lock from another thread waits here. Refused
    // calls return earlier and must not be followed by an unlock.
    mutex_.lock();
    ++script_.textureLocks;
    script_.lastLockRight = r.right;
    script_.lastLockBottom = r.bottom;
    const size_t texelBytes = format_ == D3DFMT_A1R5G5B5 ? 2 : 4;
    locked->Pitch = static_cast<int32_t>(width_ * texelBytes);
    // Points at the rectangle's first texel: in a 32-bit texture 8 texels wide the pitch is 32, so
    // left 2 and top 3 give 3 * 32 + 2 * 4 = 104 bytes.
    locked->pBits = reinterpret_cast<uint8_t*>(texels_.data()) + static_cast<size_t>(r.top) * locked->Pitch +
                    static_cast<size_t>(r.left) * texelBytes;
    return S_OK;
}

HRESULT FakeTexture::UnlockRect(uint32_t level) {
    if (level != 0 || !lockable_) return D3DERR_INVALIDCALL;
    // Released before the scripted failure is reported, so that a failed unlock does not block the
    // next lock.
    mutex_.unlock();
    return script_.textureUnlockFails ? D3DERR_INVALIDCALL : S_OK;
}

uint32_t FakeTexture::Texel(uint32_t x, uint32_t y) const {
    if (x >= width_ || y >= height_) return 0;
    return texels_[static_cast<size_t>(y) * width_ + x];
}

uint16_t FakeTexture::Texel16(uint32_t x, uint32_t y) const {
    if (x >= width_ || y >= height_) return 0;
    uint16_t texel;
    std::memcpy(&texel, reinterpret_cast<const uint8_t*>(texels_.data()) + (static_cast<size_t>(y) * width_ + x) * 2, 2);
    return texel;
}

#include "platform/fake/FakeTexture.h"

#include <cstring>

#include "platform/fake/FakeGraphicsScript.h"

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

HRESULT FakeTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked) {
    if (level != 0 || !locked || !lockable_ || script_.textureLockFails) return D3DERR_INVALIDCALL;
    mutex_.lock();
    ++script_.textureLocks;
    locked->pBits = texels_.data();
    locked->Pitch = static_cast<int32_t>(width_ * (format_ == D3DFMT_A1R5G5B5 ? 2 : 4));
    return S_OK;
}

HRESULT FakeTexture::UnlockRect(uint32_t level) {
    if (level != 0 || !lockable_) return D3DERR_INVALIDCALL;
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

// A texture of the fake device: a name for the records, a level description, and a
// lockable texel buffer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/GraphicsDevice.h"

struct FakeGraphicsScript;

class FakeTexture final : public Texture {
public:
    FakeTexture(FakeGraphicsScript& script, std::string name, uint32_t width, uint32_t height, bool lockable);
    ~FakeTexture() override;

    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect) override;
    HRESULT UnlockRect(uint32_t level) override;

    const std::string& Name() const { return name_; }
    // Texel (x, y) as last written (32-bit textures).
    uint32_t Texel(uint32_t x, uint32_t y) const;
    // Texel (x, y) of a 16-bit texture.
    uint16_t Texel16(uint32_t x, uint32_t y) const;
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    FakeGraphicsScript& script_;
    std::string name_;
    uint32_t width_, height_;
    bool lockable_;
    D3DFORMAT format_;
    std::vector<uint32_t> texels_;
    std::mutex mutex_;
};

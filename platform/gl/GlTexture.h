// A texture of the OpenGL device. A lockable texture keeps its texels in memory under a
// mutex: LockRect and UnlockRect may come from another thread, and the main thread
// uploads changed texels right before drawing. A texture made from a picture file is
// uploaded once and cannot be locked.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/GraphicsDevice.h"

class GlContext;
class GlLoaderImage;
struct Picture;

class GlTexture final : public Texture {
public:
    // A lockable texture of `width` x `height` texels, all transparent black. Any thread:
    // it makes no GL call.
    GlTexture(std::shared_ptr<GlContext> context, uint32_t width, uint32_t height);
    // A texture holding `picture`, uploaded now. Main thread.
    GlTexture(std::shared_ptr<GlContext> context, const Picture& picture);
    // A texture of `width` x `height` texels whose storage is made now and whose texels
    // come from UploadRows. It cannot be locked. Main thread. `opaque`: the picture it
    // is filled from has alpha 255 throughout.
    struct Staged {
        bool opaque = false;
    };
    GlTexture(std::shared_ptr<GlContext> context, uint32_t width, uint32_t height, Staged);
    // A texture whose storage is `image`, made and filled by the context's loader. It
    // cannot be locked. Main thread. `opaque`: the picture it holds has no transparency.
    GlTexture(std::shared_ptr<GlContext> context, std::unique_ptr<GlLoaderImage> image, bool opaque = false);
    ~GlTexture() override;

    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect) override;
    HRESULT UnlockRect(uint32_t level) override;

    // The GL texture with the latest unlocked texels, made and uploaded as needed. Main
    // thread.
    unsigned int PrepareForDrawing();

    // Uploads rows [firstRow, firstRow + rows) of `picture`, which has this texture's
    // size, into a staged texture. Main thread.
    void UploadRows(const Picture& picture, uint32_t firstRow, uint32_t rows);

private:
    std::shared_ptr<GlContext> context_;
    const uint32_t width_, height_;
    const bool lockable_;
    const bool opaque_ = false;  // every texel has alpha 255
    unsigned int name_ = 0;
    std::unique_ptr<GlLoaderImage> image_;  // the storage, when the loader made it

    std::mutex mutex_;  // guards the members below
    std::vector<uint32_t> texels_;
    bool locked_ = false;
    RECT lockedRect_;
    // The texels written since the last upload (empty when right <= left).
    RECT dirty_;
    bool created_ = false;  // the GL storage exists (main thread)
};

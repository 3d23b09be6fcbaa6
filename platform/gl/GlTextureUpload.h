// A picture decoded for the OpenGL device, and its texture uploaded a band of rows at a
// time. A picture decoded on a loader thread arrives with its storage made and filled
// there: its texture then takes that storage and nothing is uploaded.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/GraphicsDevice.h"
#include "platform/gl/GlPictureLoader.h"
#include "platform/image/Picture.h"
#include "platform/posix/LargeBlockReuse.h"

class GlContext;
class GlTexture;

// Gives the memory of a decoded picture's texels back to the system (ReturnPages): for a
// picture about to be freed whose texels a texture holds, or that nothing needs.
inline void ReturnPicturePages(Picture& picture) {
    ReturnPages(picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
}

class GlDecodedPicture final : public DecodedPicture {
public:
    explicit GlDecodedPicture(Picture picture) : picture_(std::move(picture)) {}
    // Freed, the texels' memory goes back to the system at once: a texture holds them by
    // then, or nothing needs them.
    ~GlDecodedPicture() override { ReturnPicturePages(picture_); }
    GlDecodedPicture(const GlDecodedPicture&) = delete;
    GlDecodedPicture& operator=(const GlDecodedPicture&) = delete;
    // `opaque`: the picture the loader holds has no transparency.
    GlDecodedPicture(std::unique_ptr<GlLoaderImage> image, bool opaque) : image_(std::move(image)) {
        picture_.width = image_->Width();
        picture_.height = image_->Height();
        picture_.opaque = opaque;
    }
    uint32_t Width() const override { return picture_.width; }
    uint32_t Height() const override { return picture_.height; }
    // The texels; none when the loader holds them in `image`.
    const Picture& Pixels() const { return picture_; }
    std::unique_ptr<GlLoaderImage> TakeImage() { return std::move(image_); }
    bool HasImage() const { return image_ != nullptr; }

private:
    Picture picture_;
    std::unique_ptr<GlLoaderImage> image_;
};

class GlTextureUpload final : public TextureUpload {
public:
    // Makes the texture now: its storage, or, for a picture the loader made, the texture
    // on that storage. Main thread.
    GlTextureUpload(std::shared_ptr<GlContext> context, std::unique_ptr<GlDecodedPicture> picture);
    ~GlTextureUpload() override;

    HRESULT Continue(size_t maxBytes, bool* done) override;
    HRESULT Finish(std::unique_ptr<Texture>* texture) override;

private:
    std::unique_ptr<GlDecodedPicture> picture_;
    std::unique_ptr<GlTexture> texture_;
    uint32_t nextRow_ = 0;
};

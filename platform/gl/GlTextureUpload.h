// A picture decoded for the OpenGL device, and its texture uploaded a band of rows at a
// time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/GraphicsDevice.h"
#include "platform/image/Picture.h"

class GlContext;
class GlTexture;

class GlDecodedPicture final : public DecodedPicture {
public:
    explicit GlDecodedPicture(Picture picture) : picture_(std::move(picture)) {}
    uint32_t Width() const override { return picture_.width; }
    uint32_t Height() const override { return picture_.height; }
    const Picture& Pixels() const { return picture_; }

private:
    Picture picture_;
};

class GlTextureUpload final : public TextureUpload {
public:
    // Makes the texture's storage now. Main thread.
    GlTextureUpload(std::shared_ptr<GlContext> context, std::unique_ptr<GlDecodedPicture> picture);
    ~GlTextureUpload() override;

    HRESULT Continue(size_t maxBytes, bool* done) override;
    HRESULT Finish(std::unique_ptr<Texture>* texture) override;

private:
    std::unique_ptr<GlDecodedPicture> picture_;
    std::unique_ptr<GlTexture> texture_;
    uint32_t nextRow_ = 0;
};

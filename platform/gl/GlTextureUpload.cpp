/*
 * Continue sends the decoded rows in bands counted by nextRow_, and Finish sends the rest and
 * hands the texture over, after which both calls fail.
 */
#include "platform/gl/GlTextureUpload.h"

#include <algorithm>

#include "platform/gl/GlTexture.h"

GlTextureUpload::GlTextureUpload(std::shared_ptr<GlContext> context, std::unique_ptr<GlDecodedPicture> picture)
    : picture_(std::move(picture)) {
    if (picture_->HasImage()) {
        // The order of these arguments does not matter: the opaque flag is kept in the picture,
        // not in the image taken.
        texture_ = std::make_unique<GlTexture>(std::move(context), picture_->TakeImage(), picture_->Pixels().opaque);
        nextRow_ = picture_->Height();  // filled already
    } else {
        texture_ = std::make_unique<GlTexture>(std::move(context), picture_->Width(), picture_->Height(),
                                               GlTexture::Staged{picture_->Pixels().opaque});
    }
}

GlTextureUpload::~GlTextureUpload() = default;

HRESULT GlTextureUpload::Continue(size_t maxBytes, bool* done) {
    if (!texture_) return D3DERR_INVALIDCALL;
    const uint32_t height = picture_->Height();
    // At least 1, so a width of 0 does not divide by zero.
    const size_t rowBytes = std::max<size_t>(size_t{picture_->Width()} * 4, 1);
    // At least one row goes up however small maxBytes is, so repeated calls come to an end. At
    // width 1024 a row is 4096 bytes: 65536 allows 16 rows, 1000 still sends one.
    const uint32_t rows = static_cast<uint32_t>(std::clamp<size_t>(maxBytes / rowBytes, 1, height));
    if (nextRow_ < height) {
        const uint32_t count = std::min(rows, height - nextRow_);
        texture_->UploadRows(picture_->Pixels(), nextRow_, count);
        nextRow_ += count;
    }
    if (done) *done = nextRow_ >= height;
    return S_OK;
}

HRESULT GlTextureUpload::Finish(std::unique_ptr<Texture>* texture) {
    if (!texture || !texture_) return D3DERR_INVALIDCALL;
    const uint32_t height = picture_->Height();
    if (nextRow_ < height) texture_->UploadRows(picture_->Pixels(), nextRow_, height - nextRow_);
    nextRow_ = height;
    *texture = std::move(texture_);
    // Frees the decoded texels, so it must follow the last UploadRows.
    picture_.reset();
    return S_OK;
}

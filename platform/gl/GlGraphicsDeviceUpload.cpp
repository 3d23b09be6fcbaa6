// Picture files decoded ahead of time and their textures made by the loader on the
// decoding thread, or uploaded in bands on the drawing thread.
#include "platform/gl/GlContext.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/GlPictureLoader.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/GlTextureUpload.h"
#include "platform/image/PictureDecoder.h"

HRESULT GlGraphicsDevice::DecodePictureFile(const void* data, size_t size, std::unique_ptr<DecodedPicture>* picture) {
    if (!picture) return D3DERR_INVALIDCALL;
    picture->reset();
    // The largest texture side was read when the context was made: no GL call here.
    Picture decoded;
    if (!data || !DecodePicture(static_cast<const uint8_t*>(data), size,
                                static_cast<uint32_t>(context_->MaxTextureSize()), &decoded))
        return D3DXERR_INVALIDDATA;
    // Off the drawing thread the loader makes the storage here; the texels are freed.
    const std::shared_ptr<GlPictureLoader>& loader = context_->Loader();
    if (loader && !context_->OnDrawingThread()) {
        if (std::unique_ptr<GlLoaderImage> image = loader->Load(decoded)) {
            ReturnPicturePages(decoded);
            *picture = std::make_unique<GlDecodedPicture>(std::move(image), decoded.opaque);
            return S_OK;
        }
    }
    *picture = std::make_unique<GlDecodedPicture>(std::move(decoded));
    return S_OK;
}

HRESULT GlGraphicsDevice::CreateTextureUpload(std::unique_ptr<DecodedPicture> picture,
                                              std::unique_ptr<TextureUpload>* upload) {
    if (!upload) return D3DERR_INVALIDCALL;
    upload->reset();
    // Only pictures this device decoded are taken.
    auto* own = dynamic_cast<GlDecodedPicture*>(picture.get());
    if (!own || own->Width() == 0 || own->Height() == 0) return D3DERR_INVALIDCALL;
    picture.release();
    *upload = std::make_unique<GlTextureUpload>(context_, std::unique_ptr<GlDecodedPicture>(own));
    return S_OK;
}

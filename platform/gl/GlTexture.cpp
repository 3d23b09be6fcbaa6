/*
 * Texels reach a texture in one of three ways, settled by its constructor: through a copy in
 * memory written under LockRect, through rows given to UploadRows, or in storage the loader has
 * filled. For the first kind UnlockRect only grows dirty_; the GL work waits for
 * PrepareForDrawing, which makes the storage once and afterwards sends just that rectangle. The
 * other two kinds are simply bound there. mutex_ is held only inside the calls, so locked_ is what
 * keeps uploads off texels still being written.
 */
#include "platform/gl/GlTexture.h"

#include <SDL_opengl.h>

#include <algorithm>

#include "platform/gl/GlContext.h"
#include "platform/gl/GlPictureLoader.h"
#include "platform/image/Picture.h"

GlTexture::GlTexture(std::shared_ptr<GlContext> context, uint32_t width, uint32_t height)
    : context_(std::move(context)), width_(width), height_(height), lockable_(true),
      texels_(static_cast<size_t>(width) * height, 0u) {}

GlTexture::GlTexture(std::shared_ptr<GlContext> context, const Picture& picture)
    : GlTexture(std::move(context), picture.width, picture.height, Staged{picture.opaque}) {
    UploadRows(picture, 0, picture.height);
}

GlTexture::GlTexture(std::shared_ptr<GlContext> context, uint32_t width, uint32_t height, Staged staged)
    : context_(std::move(context)), width_(width), height_(height), lockable_(false), opaque_(staged.opaque) {
    context_->MakeCurrent();
    const GlApi& gl = context_->Api();
    // The storage of a released picture of this size is refilled, not made anew.
    name_ = context_->TakeRefillable(width_, height_);
    // The storage is there already, so TexImage2D is skipped; old texels stay until UploadRows has
    // covered every row.
    if (name_) {
        gl.BindTexture(GL_TEXTURE_2D, name_);
        return;
    }
    gl.GenTextures(1, &name_);
    gl.BindTexture(GL_TEXTURE_2D, name_);
    // Null data leaves the texels undefined until UploadRows fills them. This format and type read
    // each texel as a 32-bit number 0xAARRGGBB, whatever the machine's byte order.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<int>(width_), static_cast<int>(height_), 0, GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
}

// width_ and height_ are declared before image_, so they are read from `image` before it is moved
// away.
GlTexture::GlTexture(std::shared_ptr<GlContext> context, std::unique_ptr<GlLoaderImage> image, bool opaque)
    : context_(std::move(context)), width_(image->Width()), height_(image->Height()), lockable_(false),
      opaque_(opaque), image_(std::move(image)) {
    context_->MakeCurrent();
    const GlApi& gl = context_->Api();
    gl.GenTextures(1, &name_);
    gl.BindTexture(GL_TEXTURE_2D, name_);
    context_->Loader()->BindToTexture(*image_);
}

void GlTexture::UploadRows(const Picture& picture, uint32_t firstRow, uint32_t rows) {
    // Refusing a firstRow at or past the height also keeps the subtraction below from wrapping.
    if (lockable_ || image_ || picture.width != width_ || picture.height != height_ || firstRow >= height_) return;
    // A band past the end is cut: height 100, firstRow 96 and rows 8 upload 4 rows.
    rows = std::min(rows, height_ - firstRow);
    context_->MakeCurrent();
    const GlApi& gl = context_->Api();
    gl.BindTexture(GL_TEXTURE_2D, name_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<int>(firstRow), static_cast<int>(width_),
                     static_cast<int>(rows), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     picture.pixels.data() + static_cast<size_t>(firstRow) * width_);
}

GlTexture::~GlTexture() {
    // Worked out before the call, which gives image_ up in an argument. Only storage this class
    // sized itself for a picture qualifies.
    const bool refillable = !lockable_ && !image_;
    context_->ForgetTexture(this, name_, std::move(image_), refillable, width_, height_);
}

HRESULT GlTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    desc->Format = opaque_ ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    desc->Usage = 0;
    desc->Pool = D3DPOOL_MANAGED;
    desc->Size = width_ * height_ * 4;
    desc->Width = width_;
    desc->Height = height_;
    return S_OK;
}

HRESULT GlTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect) {
    if (level != 0 || !locked || !lockable_) return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    const RECT r = rect ? *rect : whole;
    // Right and bottom are exclusive, so an empty rectangle is refused too.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(mutex_);
    // One lock at a time: lockedRect_ has room for a single rectangle.
    if (locked_) return D3DERR_INVALIDCALL;
    locked_ = true;
    lockedRect_ = r;
    // With width 256, left 10 and top 2 the pointer starts 2 * 256 + 10 = 522 texels in; the pitch
    // stays that of a full row, 1024 bytes.
    locked->pBits = texels_.data() + static_cast<size_t>(r.top) * width_ + static_cast<size_t>(r.left);
    locked->Pitch = static_cast<int32_t>(width_ * 4);
    return S_OK;
}

HRESULT GlTexture::UnlockRect(uint32_t level) {
    if (level != 0 || !lockable_) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(mutex_);
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (dirty_.right <= dirty_.left) {
        dirty_ = lockedRect_;
    } else {
        // Grows to the box around both: (0,0)-(10,10) and (20,5)-(30,8) give (0,0)-(30,10). Texels
        // between them are sent again, which is harmless as texels_ holds their current values.
        dirty_.left = std::min(dirty_.left, lockedRect_.left);
        dirty_.top = std::min(dirty_.top, lockedRect_.top);
        dirty_.right = std::max(dirty_.right, lockedRect_.right);
        dirty_.bottom = std::max(dirty_.bottom, lockedRect_.bottom);
    }
    return S_OK;
}

unsigned int GlTexture::PrepareForDrawing() {
    const GlApi& gl = context_->Api();
    // Only a lockable texture gets here without a name, since its constructor may run on any
    // thread and makes no GL call.
    if (name_ == 0) gl.GenTextures(1, &name_);
    gl.BindTexture(GL_TEXTURE_2D, name_);
    if (!lockable_) return name_;
    // While the other thread holds the lock, the texels of its last unlock are drawn.
    std::lock_guard<std::mutex> hold(mutex_);
    if (!created_) {
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The storage with every texel as last unlocked (all transparent black at first);
        // while a write is under way, every texel follows with the next upload.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<int>(width_), static_cast<int>(height_), 0, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, locked_ ? nullptr : texels_.data());
        created_ = true;
        // Marking the whole texture dirty makes the first upload after the unlock fill all the
        // storage, not just the locked rectangle.
        dirty_ = locked_ ? RECT{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)} : RECT{};
        return name_;
    }
    // dirty_ is kept, so a later call sends what is skipped here.
    if (locked_) return name_;
    if (dirty_.right > dirty_.left) {
        // Only the rectangle written since the last upload.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Rows of the rectangle lie width_ texels apart in memory; without this GL would take them
        // as packed and skew the picture.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<int>(width_));
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, dirty_.left, dirty_.top, dirty_.right - dirty_.left,
                         dirty_.bottom - dirty_.top, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         texels_.data() + static_cast<size_t>(dirty_.top) * width_ + static_cast<size_t>(dirty_.left));
        // Back to the default, which UploadRows relies on without setting it.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    dirty_ = RECT{};
    return name_;
}

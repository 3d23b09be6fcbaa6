/*
 * Lock hands out a pointer into bytes_, Unlock marks them dirty, and PrepareForDrawing sends the
 * whole array, since the locked range is not kept.
 */
#include "platform/gl/GlVertexBuffer.h"

#include <SDL_opengl.h>

#include "platform/gl/GlContext.h"

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<GlContext> context, uint32_t length)
    : context_(std::move(context)), bytes_(length, 0) {}

GlVertexBuffer::~GlVertexBuffer() {
    context_->ForgetBuffer(this);
    // A buffer never drawn has no GL name and needs no context here.
    if (name_) {
        context_->MakeCurrent();
        context_->Api().DeleteBuffers(1, &name_);
    }
}

HRESULT GlVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t) {
    if (!data || locked_) return D3DERR_INVALIDCALL;
    // Zero for both means the whole buffer.
    if (offset == 0 && size == 0) size = Length();
    // Compared by subtraction because offset + size could wrap. With length 100, offset 60 and
    // size 50 fail, as only 40 bytes remain.
    if (offset > Length() || size > Length() - offset) return D3DERR_INVALIDCALL;
    locked_ = true;
    *data = bytes_.data() + offset;
    return S_OK;
}

HRESULT GlVertexBuffer::Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    dirty_ = true;
    return S_OK;
}

void GlVertexBuffer::PrepareForDrawing() {
    const GlApi& gl = context_->Api();
    if (!name_) {
        gl.GenBuffers(1, &name_);
        gl.BindBuffer(GL_ARRAY_BUFFER, name_);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(bytes_.size()), bytes_.data(), GL_DYNAMIC_DRAW);
        dirty_ = false;
        return;
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, name_);
    if (dirty_) {
        // The length is fixed at construction, so the storage made on first use still fits.
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<std::ptrdiff_t>(bytes_.size()), bytes_.data());
        dirty_ = false;
    }
}

/*
 * Backs a vertex buffer with zeroed bytes and records each lock and unlock, refused ones included.
 */
#include "platform/fake/FakeVertexBuffer.h"

#include "platform/fake/FakeGraphicsScript.h"

FakeVertexBuffer::FakeVertexBuffer(FakeGraphicsScript& script, std::string name, uint32_t length)
    : script_(script), name_(std::move(name)), bytes_(length, 0) {}

FakeVertexBuffer::~FakeVertexBuffer() { script_.calls.push_back("Release buffer " + name_); }

HRESULT FakeVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
    script_.calls.push_back("Lock " + name_ + " " + std::to_string(offset) + " " + std::to_string(size) + " " +
                            std::to_string(flags));
    // The offset is checked first so that the subtraction cannot wrap; offset + size could
    // overflow. In 100 bytes, offset 60 allows a size of up to 40.
    if (!data || script_.vertexBufferLockFails || locked_ || offset > bytes_.size() ||
        size > bytes_.size() - offset)
        return D3DERR_INVALIDCALL;
    locked_ = true;
    *data = bytes_.data() + offset;
    return S_OK;
}

HRESULT FakeVertexBuffer::Unlock() {
    script_.calls.push_back("Unlock " + name_);
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return S_OK;
}

// A vertex buffer of the OpenGL device: the bytes are kept in memory for Lock and sent to
// the GL buffer before the next draw after an Unlock. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GraphicsDevice.h"

class GlContext;

class GlVertexBuffer final : public VertexBuffer {
public:
    GlVertexBuffer(std::shared_ptr<GlContext> context, uint32_t length);
    ~GlVertexBuffer() override;

    HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    HRESULT Unlock() override;

    // Binds the GL buffer with the latest bytes.
    void PrepareForDrawing();
    uint32_t Length() const { return static_cast<uint32_t>(bytes_.size()); }

private:
    std::shared_ptr<GlContext> context_;
    std::vector<uint8_t> bytes_;
    unsigned int name_ = 0;
    bool locked_ = false;
    bool dirty_ = true;
};

// A vertex buffer of the fake device: plain bytes and a lock that can be made to fail.
#pragma once

#include <string>
#include <vector>

#include "platform/GraphicsDevice.h"

struct FakeGraphicsScript;

class FakeVertexBuffer final : public VertexBuffer {
public:
    FakeVertexBuffer(FakeGraphicsScript& script, std::string name, uint32_t length);
    ~FakeVertexBuffer() override;

    HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    HRESULT Unlock() override;

    const std::string& Name() const { return name_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool IsLocked() const { return locked_; }

private:
    FakeGraphicsScript& script_;
    std::string name_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
};

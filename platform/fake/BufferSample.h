// A frame handed to a renderer straight from a byte buffer the caller keeps alive for
// the call: for tests, the benchmarks and the storyboard's virtual camera.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CaptureTypes.h"

class BufferSample final : public MediaSample {
public:
    explicit BufferSample(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    HRESULT GetPointer(const uint8_t** data) override {
        if (!data) return E_POINTER;
        *data = bytes_.data();
        return S_OK;
    }
    int32_t GetActualDataLength() override { return static_cast<int32_t>(bytes_.size()); }

private:
    const std::vector<uint8_t>& bytes_;
};

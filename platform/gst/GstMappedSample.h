// A frame handed to the renderer: the bytes of a mapped GStreamer buffer, valid during
// the DoRenderSample call only. Made on the stack of the streaming thread, per frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/CaptureTypes.h"

class GstMappedSample final : public MediaSample {
public:
    GstMappedSample(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    HRESULT GetPointer(const uint8_t** data) override {
        if (!data) return E_POINTER;
        *data = data_;
        return S_OK;
    }
    int32_t GetActualDataLength() override { return static_cast<int32_t>(size_); }

private:
    const uint8_t* data_;
    size_t size_;
};

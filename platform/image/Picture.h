// A decoded picture: 32-bit BGRA pixels (blue in the lowest byte, as a D3DCOLOR holds
// them), rows from the top of the picture down, no padding between rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height
    // Every pixel has alpha 255 (set by DecodePicture).
    bool opaque = false;

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decoders refuse a picture of more pixels than this (128 MiB of BGRA) before they
// allocate it; a JPEG is first scaled down by its decoder to fit.
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 25;

// Picture files written by the tests: BMP (8, 24, 32 bits, bottom-up or top-down, RLE8),
// JPEG and PNG, from BGRA pixels given top row first.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct BmpOptions {
    int bits = 24;         // 8 (palette of the distinct colours), 24 or 32
    bool topDown = false;  // rows stored from the top (negative height)
    bool rle8 = false;     // 8 bits only: run-length encoded
};

Bytes WriteBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, BmpOptions options = {});
Bytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, int quality = 95);
Bytes WritePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

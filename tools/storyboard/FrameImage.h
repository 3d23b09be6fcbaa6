// A picture read back from the renderer: 32-bit BGRA pixels, first row at the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;  // width * height * 4 bytes

    // True when every pixel has the same colour.
    bool IsUniform() const;
};

// Writes `image` as an 8-bit RGB PNG (the alpha byte is not kept). False on failure.
bool WritePng(const FrameImage& image, const std::string& path);

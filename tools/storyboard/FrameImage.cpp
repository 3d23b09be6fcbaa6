/*
 * Checks and saves a frame held as four bytes a pixel: IsUniform tells whether it shows a single
 * colour, and WritePng stores it as an 8-bit RGB PNG through libpng.
 */
#include "tools/storyboard/FrameImage.h"

#include <png.h>

#include <cstdio>
#include <cstring>

// Compares each pixel's first three bytes with those of the first pixel and ignores the fourth; an
// empty or one-pixel image counts as uniform.
bool FrameImage::IsUniform() const {
    if (bgra.size() < 4) return true;
    for (size_t i = 4; i + 3 < bgra.size(); i += 4)
        if (std::memcmp(&bgra[i], &bgra[0], 3) != 0) return false;
    return true;
}

bool WritePng(const FrameImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.bgra.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also lands in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows arrive as B, G, R, X: swap to R, G, B and drop the fourth byte.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height; ++y) {
        png_bytep row = const_cast<png_bytep>(&image.bgra[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the remaining bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}

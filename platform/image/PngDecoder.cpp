/*
 * Reads PNG data from memory through libpng's simplified interface: the header first, then, once
 * its size is within the limit, all pixels straight into the picture's buffer.
 */
#include "platform/image/PngDecoder.h"

#include <cstring>

#include <png.h>

bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, Picture* picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width == 0 || image.height == 0 || uint64_t{image.width} * image.height > kMaxDecodedPixels) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    picture->width = image.width;
    picture->height = image.height;
    picture->pixels.resize(static_cast<size_t>(image.width) * image.height);
    // The row stride of width * 4 fits a signed 32-bit value, as the limit of 2^25 pixels keeps it
    // at 2^27 or less.
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        png_image_free(&image);
        *picture = Picture{};
        return false;
    }
    // A finished read has already released libpng's state for the image.
    return true;
}

/*
 * Turns arrays of 32-bit pixels into complete picture files held in memory. The BMP is laid out by
 * hand: palette and pixel data are built first, because the headers in front of them record their
 * sizes. JPEG and PNG are left to the libraries, which read each pixel as the bytes B, G, R, A and
 * so rely on a little-endian machine. The pixel array must hold at least width times height
 * entries.
 */
#include "tests/image/PictureFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <jpeglib.h>
#include <png.h>

namespace {

// Low byte first, as BMP wants: 0x1234 is stored as 34 12. Higher bits are dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

Bytes WriteBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, BmpOptions options) {
    std::map<uint32_t, uint8_t> palette;
    std::vector<uint32_t> colours;
    // A colour gets the next free index when first met; emplace leaves a known colour alone.
    // Indexes are one byte, so a picture may have at most 256 distinct colours.
    if (options.bits == 8)
        for (uint32_t p : pixels)
            if (palette.emplace(p & 0xFFFFFF, static_cast<uint8_t>(colours.size())).second) colours.push_back(p & 0xFFFFFF);
    Bytes data;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
    const uint32_t rowBytes = ((width * static_cast<uint32_t>(options.bits) / 8) + 3) & ~3u;
    for (uint32_t r = 0; r < height; ++r) {
        const uint32_t y = options.topDown ? r : height - 1 - r;
        Bytes row;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[y * width + x];
            if (options.bits == 8) row.push_back(palette[p & 0xFFFFFF]);
            else {
                row.push_back(static_cast<uint8_t>(p));
                row.push_back(static_cast<uint8_t>(p >> 8));
                row.push_back(static_cast<uint8_t>(p >> 16));
                if (options.bits == 32) row.push_back(static_cast<uint8_t>(p >> 24));
            }
        }
        // Indexes 0 1 2 become 1 0 1 1 1 2 0 0. Encoded rows get no padding.
        if (options.rle8) {
            for (uint8_t index : row) {  // runs of one, for simplicity
                data.push_back(1);
                data.push_back(index);
            }
            data.push_back(0);
            data.push_back(0);  // end of line
        } else {
            row.resize(rowBytes, 0);
            data.insert(data.end(), row.begin(), row.end());
        }
    }
    if (options.rle8) {
        data.push_back(0);
        data.push_back(1);  // end of bitmap
    }
    const uint32_t paletteBytes = static_cast<uint32_t>(colours.size()) * 4;
    const uint32_t offset = 14 + 40 + paletteBytes;
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, offset + static_cast<uint32_t>(data.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 40);
    Put32(file, width);
    // A negative height marks rows stored from the top; 3 is written as 0xFFFFFFFD.
    Put32(file, options.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    Put16(file, 1);
    Put16(file, static_cast<uint32_t>(options.bits));
    Put32(file, options.rle8 ? 1 : 0);
    Put32(file, static_cast<uint32_t>(data.size()));
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, static_cast<uint32_t>(colours.size()));
    Put32(file, 0);
    for (uint32_t c : colours) Put32(file, c);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which may already report errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one with malloc, hence the std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    // The defaults depend on the input colour space, so that is set first; quality then adjusts
    // them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const uint8_t*>(&pixels[info.next_scanline * width]));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes file(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return file;
}

Bytes WritePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call, with no memory given, only finds the size; the second writes the file.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
    file.resize(size);
    return file;
}

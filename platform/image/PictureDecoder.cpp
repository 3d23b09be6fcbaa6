/*
 * Picks a decoder by the data's leading bytes, then brings its result within the side limit and
 * notes whether it is fully opaque. The picture is emptied at the start and again on failure, so a
 * caller is not left with half-filled pixels. ShrinkToFit averages blocks of source pixels and
 * replaces the picture only once the new one is complete.
 */
#include "platform/image/PictureDecoder.h"

#include <algorithm>

#include "platform/image/BmpDecoder.h"
#include "platform/image/JpegDecoder.h"
#include "platform/image/PngDecoder.h"

bool DecodePicture(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture) {
    *picture = Picture{};
    if (!data || maxSide == 0) return false;
    bool ok = false;
    if (IsJpeg(data, size))
        ok = DecodeJpeg(data, size, maxSide, picture);
    else if (IsPng(data, size))
        ok = DecodePng(data, size, picture);
    else if (IsBmp(data, size))
        ok = DecodeBmp(data, size, picture);
    if (!ok) {
        *picture = Picture{};
        return false;
    }
    // A JPEG can still be too wide here, as its decoder goes no further down than 1/8.
    ShrinkToFit(picture, maxSide);
    picture->opaque = std::all_of(picture->pixels.begin(), picture->pixels.end(),
                                  [](uint32_t p) { return (p >> 24) == 0xFFu; });
    return true;
}

void ShrinkToFit(Picture* picture, uint32_t maxSide) {
    const uint32_t w = picture->width, h = picture->height;
    const uint32_t nw = std::min(w, maxSide), nh = std::min(h, maxSide);
    if (nw == w && nh == h) return;
    Picture out;
    out.width = nw;
    out.height = nh;
    out.pixels.resize(static_cast<size_t>(nw) * nh);
    for (uint32_t y = 0; y < nh; ++y) {
        // The spans meet without gap or overlap: 5 rows into 2 gives rows 0 to 1 and 2 to 4.
        const uint32_t y0 = static_cast<uint32_t>(uint64_t{y} * h / nh);
        const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t{y + 1} * h / nh));
        for (uint32_t x = 0; x < nw; ++x) {
            const uint32_t x0 = static_cast<uint32_t>(uint64_t{x} * w / nw);
            const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(uint64_t{x + 1} * w / nw));
            uint64_t sum[4] = {};
            for (uint32_t sy = y0; sy < y1; ++sy)
                for (uint32_t sx = x0; sx < x1; ++sx) {
                    const uint32_t p = picture->At(sx, sy);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
                }
            const uint64_t n = uint64_t{x1 - x0} * (y1 - y0);
            uint32_t p = 0;
            // Adding n / 2 rounds to the nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
            out.pixels[static_cast<size_t>(y) * nw + x] = p;
        }
    }
    *picture = std::move(out);
}

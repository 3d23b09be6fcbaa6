/*
 * Tells BMP data by its first two bytes and turns it into top-down BGRA pixels. The size in the
 * header is checked against the pixel limit first, then SDL loads the file from memory, the
 * surface is converted to one fixed layout and its rows are copied into the picture. Each exit
 * frees what SDL has handed out so far.
 */
#include "platform/image/BmpDecoder.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The picture size the header claims, so that an absurd one is refused before SDL
// allocates it.
bool ClaimedSize(const uint8_t* data, size_t size, uint64_t* width, uint64_t* height) {
    // The furthest field read below is the four-byte height at 22, so 26 bytes cover both header
    // layouts.
    if (size < 26) return false;
    const uint32_t headerSize = Read32(data + 14);
    if (headerSize == 12) {
        *width = Read16(data + 18);
        *height = Read16(data + 20);
        return true;
    }
    const int32_t w = static_cast<int32_t>(Read32(data + 18));
    const int32_t h = static_cast<int32_t>(Read32(data + 22));
    // A negative height marks rows stored top-down: -480 counts as 480 rows.
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    *width = static_cast<uint64_t>(w);
    *height = static_cast<uint64_t>(h < 0 ? -int64_t{h} : int64_t{h});
    return true;
}

}  // namespace

bool IsBmp(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool DecodeBmp(const uint8_t* data, size_t size, Picture* picture) {
    uint64_t width = 0, height = 0;
    if (!ClaimedSize(data, size, &width, &height) || width == 0 || height == 0 ||
        width * height > kMaxDecodedPixels)
        return false;
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    // The 1 hands the stream over: SDL closes it whether loading succeeds or not.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) return false;
    SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!bgra) return false;
    bool ok = false;
    if (bgra->w > 0 && bgra->h > 0 && SDL_LockSurface(bgra) == 0) {
        picture->width = static_cast<uint32_t>(bgra->w);
        picture->height = static_cast<uint32_t>(bgra->h);
        picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
        const uint8_t* rows = static_cast<const uint8_t*>(bgra->pixels);
        // Row by row, since the surface's pitch may be larger than width * 4.
        for (uint32_t y = 0; y < picture->height; ++y)
            std::memcpy(&picture->pixels[static_cast<size_t>(y) * picture->width],
                        rows + static_cast<size_t>(y) * static_cast<size_t>(bgra->pitch), size_t{picture->width} * 4);
        SDL_UnlockSurface(bgra);
        ok = true;
    }
    SDL_FreeSurface(bgra);
    return ok;
}

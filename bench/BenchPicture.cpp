/*
 * Builds a synthetic picture that depends on nothing but its size and seed, so equal arguments
 * give equal pixels. Each channel adds coarse and fine value noise to a gradient and grain shared
 * by all three. The noise lattices are filled from an integer hash before the pixel loop, which
 * then only interpolates between their points.
 */
#include "bench/BenchPicture.h"

#include <algorithm>
#include <cstddef>

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ (seed + 1) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Value noise of one channel: random values 0..255 on a lattice of `cell` pixels,
// interpolated bilinearly in between.
class Noise {
public:
    // The two extra columns and rows give At() a right and lower neighbour at the last pixel:
    // width 100 with cell 8 makes 14 columns, and x = 99 reads columns 12 and 13. columns_ must
    // stay declared before lattice_, whose size uses it.
    Noise(uint32_t width, uint32_t height, uint32_t cell, uint32_t seed)
        : cell_(cell), columns_(width / cell + 2), lattice_(static_cast<size_t>(columns_) * (height / cell + 2)) {
        for (size_t i = 0; i < lattice_.size(); ++i)
            lattice_[i] = static_cast<int32_t>(Hash(static_cast<uint32_t>(i % columns_),
                                                    static_cast<uint32_t>(i / columns_), seed) &
                                               0xFF);
    }
    int32_t At(uint32_t x, uint32_t y) const {
        const uint32_t cx = x / cell_, cy = y / cell_;
        const int32_t fx = static_cast<int32_t>(x % cell_), fy = static_cast<int32_t>(y % cell_);
        const int32_t c = static_cast<int32_t>(cell_);
        const int32_t* row = &lattice_[static_cast<size_t>(cy) * columns_ + cx];
        const int32_t top = row[0] * (c - fx) + row[1] * fx;
        const int32_t bottom = row[columns_] * (c - fx) + row[columns_ + 1] * fx;
        // The four weights add up to c * c, so the result stays in 0..255. Halfway between 0 and
        // 255 with cell 8, both rows give 1020, and 8160 / 64 is 127.
        return (top * (c - fy) + bottom * fy) / (c * c);
    }

private:
    uint32_t cell_;
    uint32_t columns_;
    std::vector<int32_t> lattice_;
};

}  // namespace

std::vector<uint32_t> MakeBenchPicture(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (pixels.empty()) return pixels;
    // Per channel: blobs about a twentieth of the picture wide, texture of 8 pixels.
    const uint32_t blobCell = std::max(8u, std::max(width, height) / 20);
    // Six seeds per picture keep the lattices apart, also between neighbouring pictures: seed 0
    // uses 0..5, seed 1 uses 6..11.
    Noise blobs[3] = {{width, height, blobCell, seed * 6 + 0}, {width, height, blobCell, seed * 6 + 1},
                      {width, height, blobCell, seed * 6 + 2}};
    Noise texture[3] = {{width, height, 8, seed * 6 + 3}, {width, height, 8, seed * 6 + 4},
                        {width, height, 8, seed * 6 + 5}};
    for (uint32_t y = 0; y < height; ++y) {
        // A diagonal gradient under everything, its direction chosen by the seed.
        const int32_t rowShade = static_cast<int32_t>((seed & 1 ? y : height - 1 - y) * 64 / height);
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t columnShade = static_cast<int32_t>((seed & 2 ? x : width - 1 - x) * 64 / width);
            const int32_t grain = static_cast<int32_t>(Hash(x, y, seed) & 15) - 8;
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                // The sum can run from -8 to 63 + 63 + 127 + 51 + 7 = 311, so it must be clamped
                // before it is packed into one byte.
                const int32_t v = rowShade + columnShade + blobs[c].At(x, y) / 2 + texture[c].At(x, y) / 5 + grain;
                pixel |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
            }
            pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    }
    return pixels;
}

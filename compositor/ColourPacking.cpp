#include "compositor/ColourPacking.h"

#include <cmath>

uint32_t LowByteOf(float value) {
    if (!std::isfinite(value)) return 0;
    // fmod keeps the sign and is exact; the remainder lies in (-256, 256), so the
    // conversion to int is always defined.
    const double rest = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    return static_cast<uint32_t>(static_cast<int32_t>(rest)) & 0xFFu;
}

D3DCOLOR PackColour(float alpha, float red, float green, float blue) {
    return (LowByteOf(alpha) << 24) | (LowByteOf(red) << 16) | (LowByteOf(green) << 8) | LowByteOf(blue);
}

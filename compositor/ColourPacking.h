// Packing of float colour components (0..255 scale) into a D3DCOLOR.
#pragma once

#include <cstdint>

#include "platform/GraphicsTypes.h"

// The low 8 bits of `value` truncated toward zero: 300 gives 44, -1 gives 255. Every
// float has a defined result: NaN and the infinities give 0, and so does any value of
// magnitude 2^31 or more (all of those are multiples of 256), which is also what the
// processor's own truncation to 32 bits leaves in the low byte.
uint32_t LowByteOf(float value);

// (A & 0xFF) << 24 | (R & 0xFF) << 16 | (G & 0xFF) << 8 | (B & 0xFF), each truncated.
D3DCOLOR PackColour(float alpha, float red, float green, float blue);

// BMP files through SDL's BMP loader: palettised, 16, 24 and 32 bits, RLE, bottom-up and
// top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/Picture.h"

bool IsBmp(const uint8_t* data, size_t size);
bool DecodeBmp(const uint8_t* data, size_t size, Picture* picture);

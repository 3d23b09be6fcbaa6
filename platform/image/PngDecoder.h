// PNG files through libpng, with their alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/Picture.h"

bool IsPng(const uint8_t* data, size_t size);
bool DecodePng(const uint8_t* data, size_t size, Picture* picture);

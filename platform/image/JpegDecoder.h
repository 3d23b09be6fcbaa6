// JPEG files through libjpeg-turbo, scaled down while decoding (by M/8) so that the
// result fits `maxSide`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/Picture.h"

bool IsJpeg(const uint8_t* data, size_t size);
// A file whose image data ends before the picture is complete is refused, not shown
// half grey.
bool DecodeJpeg(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture);

// Decodes picture files (BMP, JPEG, PNG, told apart by their first bytes) into BGRA
// pictures no larger than a texture may be. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/Picture.h"

// Decodes `size` bytes at `data`. Each side of the result is at most `maxSide` (a larger
// picture is scaled down: a JPEG by its decoder, others by averaging). False, with
// `picture` emptied, for bytes that are not a complete picture of a known format or that
// claim more than kMaxDecodedPixels.
bool DecodePicture(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture);

// Scales `picture` down so that neither side exceeds `maxSide`, each destination pixel
// the average of the source pixels it covers.
void ShrinkToFit(Picture* picture, uint32_t maxSide);

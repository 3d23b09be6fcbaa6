// The frame number of a test picture, drawn large into the picture and read back from
// it: the virtual camera stamps every frame, and tests and the storyboard read which
// frame a picture shows. Pure functions on caller-owned pixel memory; any thread.
//
// The stamp is a fixed field of six decimal digits (the number modulo 1,000,000, with
// leading zeros), white on a black box, centred in the picture, sized from the picture's
// width. It survives a conversion between YUY2 and RGB and a change of row order.
#pragma once

#include <cstdint>

namespace FrameNumberStamp {

// Row order of a picture in memory.
enum class Rows { TopDown, BottomUp };

// Draws `number` into a packed YUY2 picture (Y0 U Y1 V per two pixels), `stride` bytes
// from one row to the next, rows top-down. Pictures narrower than 64 or lower than 16
// pixels get no stamp.
void StampYuy2(uint8_t* pixels, int width, int height, int stride, uint32_t number);

// Draws `number` into a picture of 3 (B, G, R) or 4 (B, G, R, A; alpha left as it is)
// bytes per pixel, rows in `rows` order.
void StampBgr(uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows, uint32_t number);

// The number stamped into a picture of 3 or 4 bytes per pixel, or -1 when the picture
// holds no readable stamp.
int32_t Read(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows);

}  // namespace FrameNumberStamp

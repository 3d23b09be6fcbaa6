// The frame number of a test picture, drawn large into the picture and read back from
// it: the virtual camera stamps every frame, and tests and the storyboard read which
// frame a picture shows. Pure functions on caller-owned pixel memory; any thread.
//
// The stamp is a fixed field of six decimal digits (the number modulo 1,000,000, with
// leading zeros), white on a black box, centred in the picture, sized from the picture's
// width. It survives a conversion between YUY2 and RGB and a change of row order.
//
// Layout: a grid of 31 x 8 square cells (a 4 x 6 cell font, one cell between digits, one
// cell of black margin all round); a cell is width / 44 pixels (at least 2, at most what
// the height allows: 7 at 320 x 240, so the box is 218 x 56). The box starts at an even x
// and spans an even number of pixels. The layout depends on the width and height only,
// so Read finds the stamp where a stamp call put it. Pictures narrower than 64 or lower
// than 16 pixels get no stamp.
//
// Every call checks its arguments: a null pointer, a width or height below 1, a stride
// shorter than a row, or a pixel size other than 3 or 4 makes a stamp call do nothing
// and Read return -1. Nothing outside width x height pixels of each row is touched.
#pragma once

#include <cstdint>

namespace FrameNumberStamp {

// Row order of a picture in memory.
enum class Rows { TopDown, BottomUp };

// Draws `number` into a packed YUY2 picture (Y0 U Y1 V per two pixels), `stride` bytes
// from one row to the next, rows top-down: Y 235 on Y 16, U = V = 128 in the box.
void StampYuy2(uint8_t* pixels, int width, int height, int stride, uint32_t number);

// Draws `number` into a picture of 3 (B, G, R) or 4 (B, G, R, A; alpha left as it is)
// bytes per pixel, rows in `rows` order: 255 on 0 in each colour byte. BottomUp means
// memory row 0 is the picture's bottom line; the digits read upright either way when
// the picture is shown upright.
void StampBgr(uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows, uint32_t number);

// The number stamped into a picture of 3 or 4 bytes per pixel, or -1 when the picture
// holds no readable stamp. Samples the centre pixel of every grid cell (white when its
// BT.601 luminance is 128 or more) and needs an exact match: black margin and gaps, and
// six glyphs of the font.
int32_t Read(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows);

}  // namespace FrameNumberStamp

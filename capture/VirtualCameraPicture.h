// The virtual camera's picture: a moving, colourful test scene with the frame number
// stamped large into it, as 24-bit BGR rows bottom-up (the order a device-independent
// bitmap stores them, as a camera's converter delivers them). Pure; any thread.
#pragma once

#include <cstdint>

namespace VirtualCameraPicture {

// Draws frame `number` (15 frames per second of motion) into `pixels`, `width` x `height`
// pixels of 3 bytes, `stride` bytes from one row to the next, first row the bottom one:
// a sky gradient under drifting rainbow bands and a lit ball that bounces around, then
// the frame number stamped (FrameNumberStamp, BottomUp). Every pixel is written and the
// bytes depend on the size and `number` only; row padding is left alone. Does nothing for
// a null pointer, a size below 1 or a stride shorter than a row. Allocates nothing.
void Render(uint8_t* pixels, int width, int height, int stride, uint32_t number);

}  // namespace VirtualCameraPicture

// Pictures for the benchmarks, made in memory: a colour field with soft blobs, finer
// texture and grain, so that drawing one samples varied texels and a JPEG of one costs
// about as much to decode as a photo of its size. Any thread.
#pragma once

#include <cstdint>
#include <vector>

// Opaque BGRA pixels (blue in the lowest byte), rows from the top; `seed` varies the
// picture, the same seed gives the same picture.
std::vector<uint32_t> MakeBenchPicture(uint32_t width, uint32_t height, uint32_t seed);

// The orientation tag that cameras and phones write into a JPEG's EXIF block: how the
// stored picture must be turned (and perhaps mirrored) to stand upright.
#pragma once

#include <cstddef>
#include <cstdint>

// Values as the EXIF standard numbers them. 1 is upright; 3, 6 and 8 are turns; 2, 4, 5
// and 7 are the mirrored forms.
enum class Orientation : uint8_t {
    Upright = 1,
    MirroredLeftRight = 2,
    UpsideDown = 3,
    MirroredTopBottom = 4,
    Transposed = 5,   // mirrored along the top-left to bottom-right diagonal
    TurnRight = 6,    // the stored picture is shown turned a quarter clockwise
    Transversed = 7,  // mirrored along the other diagonal
    TurnLeft = 8,     // the stored picture is shown turned a quarter counter-clockwise
};

// Reads the orientation of the JPEG file in `data` (the whole file or at least its
// beginning up to the first scan). Upright when the file is no JPEG, has no EXIF block,
// the tag is missing or any part of the way to it lies outside `data` or is malformed.
// Reads nothing outside [data, data + size).
Orientation ReadExifOrientation(const uint8_t* data, size_t size);

// How a layer shows a picture of this orientation upright: the angle in degrees
// (counter-clockwise positive, as the scripts take it), whether the quad's width and
// height are swapped against the upright picture, and whether its own height is negated
// (a mirror along the quad's horizontal axis, done before the turn).
struct OrientationTurn {
    int degrees = 0;
    bool swapsSides = false;
    bool mirrorsHeight = false;
};
OrientationTurn TurnFor(Orientation orientation);

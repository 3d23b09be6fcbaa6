// The EXIF orientation of any bytes taken as the start of a JPEG file.
#include <cstdlib>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/make-show/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Orientation orientation = ReadExifOrientation(data, size);
    const int value = static_cast<int>(orientation);
    FUZZ_CHECK(value >= 1 && value <= 8);
    // A shorter file can lose the orientation (its block cut off) but never read another.
    if (size > 0) {
        const Orientation shorter = ReadExifOrientation(data, size - 1);
        FUZZ_CHECK(shorter == orientation || shorter == Orientation::Upright);
    }
    const OrientationTurn turn = TurnFor(orientation);
    FUZZ_CHECK(turn.degrees == 0 || turn.degrees == 90 || turn.degrees == -90 || turn.degrees == 180);
    FUZZ_CHECK(turn.swapsSides == (std::abs(turn.degrees) == 90));
    FUZZ_CHECK(turn.mirrorsHeight == (value == 2 || value == 4 || value == 5 || value == 7));
    return 0;
}

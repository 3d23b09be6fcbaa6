// Picture files of any bytes (BMP, JPEG and PNG told apart by their first bytes) decoded
// at two size limits: one that rarely scales and one that scales most pictures down.
#include <algorithm>

#include "platform/image/JpegDecoder.h"
#include "platform/image/PictureDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr uint32_t kLargeSide = 4096;
constexpr uint32_t kSmallSide = 33;

void CheckResult(bool ok, const Picture& picture, uint32_t maxSide) {
    if (!ok) {
        FUZZ_CHECK(picture.width == 0 && picture.height == 0 && picture.pixels.empty());
        return;
    }
    FUZZ_CHECK(picture.width >= 1 && picture.width <= maxSide);
    FUZZ_CHECK(picture.height >= 1 && picture.height <= maxSide);
    FUZZ_CHECK(picture.pixels.size() == size_t{picture.width} * picture.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture large;
    const bool largeOk = DecodePicture(data, size, kLargeSide, &large);
    CheckResult(largeOk, large, kLargeSide);
    Picture small;
    const bool smallOk = DecodePicture(data, size, kSmallSide, &small);
    CheckResult(smallOk, small, kSmallSide);
    // Whether bytes are a picture does not depend on the size it is shown at.
    FUZZ_CHECK(largeOk == smallOk);
    // Pictures other than JPEG (which its decoder scales in steps) shrink to the limit
    // exactly.
    if (largeOk && !IsJpeg(data, size)) {
        FUZZ_CHECK(small.width == std::min(large.width, kSmallSide));
        FUZZ_CHECK(small.height == std::min(large.height, kSmallSide));
    }
    return 0;
}

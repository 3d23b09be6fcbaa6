// The EXIF orientation reader: the tag in either byte order, after other segments, and
// every way of reaching past the data or of malformed structure reads as upright.
#include <gtest/gtest.h>

#include <string>

#include "tests/makeshow/ExifSegment.h"
#include "tools/make-show/ExifOrientation.h"

namespace {

Orientation Read(const std::string& bytes) {
    return ReadExifOrientation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

const std::string kSoi = "\xFF\xD8";
const std::string kScan = std::string("\xFF\xDA\x00\x02", 4) + "scan data";

TEST(ExifOrientationTest, ReadsTheTagInBothByteOrders) {
    for (int value = 1; value <= 8; ++value) {
        for (bool big : {false, true}) {
            EXPECT_EQ(Read(kSoi + ExifSegment(value, big) + kScan), static_cast<Orientation>(value))
                << value << (big ? " MM" : " II");
        }
    }
}

TEST(ExifOrientationTest, FindsExifAfterOtherSegmentsAndFillBytes) {
    const std::string jfif = std::string("\xFF\xE0\x00\x07JFIF\0", 9);
    EXPECT_EQ(Read(kSoi + jfif + "\xFF\xFF" + ExifSegment(6, false) + kScan), Orientation::TurnRight);
    // Another APP1 (XMP, say) first.
    const std::string xmp = std::string("\xFF\xE1\x00\x06http", 8);
    EXPECT_EQ(Read(kSoi + xmp + ExifSegment(8, true) + kScan), Orientation::TurnLeft);
}

TEST(ExifOrientationTest, AnythingMalformedIsUpright) {
    const std::string good = ExifSegment(6, false);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrongType = good;
    wrongType[4 + 6 + 8 + 2 + 2] = 4;  // LONG instead of SHORT
    std::string twoValues = good;
    twoValues[4 + 6 + 8 + 2 + 4] = 2;
    std::string farIfd = good;
    farIfd[4 + 6 + 4] = '\x7F';  // IFD offset beyond the block
    std::string manyEntries = good;
    manyEntries[4 + 6 + 8] = '\xFF';  // 0x..FF entries claimed, one present: the rest lie outside
    manyEntries[4 + 6 + 9] = '\xFF';
    manyEntries[4 + 6 + 10] = 0x10;  // and the one present is another tag
    std::string badMagic = good;
    badMagic[4 + 6 + 2] = 43;
    std::string longSegment = good;
    longSegment[2] = '\x7F';  // segment length beyond the file
    std::string shortSegment = good;
    shortSegment[2] = 0;
    shortSegment[3] = 1;  // a length below its own two bytes
    const Case cases[] = {
        {"empty", ""},
        {"only SOI", kSoi},
        {"not a JPEG", "\x89PNG\r\n\x1a\n" + good},
        {"no EXIF", kSoi + kScan},
        {"EXIF after the scan", kSoi + kScan + good},
        {"EXIF in APP0", kSoi + "\xFF\xE0" + good.substr(2) + kScan},
        {"value 0", kSoi + ExifSegment(0, false) + kScan},
        {"value 9", kSoi + ExifSegment(9, true) + kScan},
        {"wrong type", kSoi + wrongType + kScan},
        {"two values", kSoi + twoValues + kScan},
        {"IFD outside", kSoi + farIfd + kScan},
        {"entries outside", kSoi + manyEntries + kScan},
        {"not TIFF", kSoi + badMagic + kScan},
        {"segment longer than the file", kSoi + longSegment},
        {"segment length too small", kSoi + shortSegment + kScan},
        {"cut inside the entry", kSoi + good.substr(0, good.size() - 5)},
        {"garbage between segments", kSoi + "xx" + good + kScan},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), Orientation::Upright) << c.what;
}

// Which corner of the upright picture the stored picture's top-left and top-right
// corners reach, through TurnFor's quad: width w, height h (negated when mirrored),
// turned counter-clockwise, seen with y up.
struct Corner {
    int x, y;  // -1 or +1: left/right, bottom/top
};
Corner Place(const OrientationTurn& turn, int storedX) {
    // The quad's corner for the stored corner (storedX, top) before the turn.
    double x = storedX, y = turn.mirrorsHeight ? -1 : 1;
    const int quarterTurns = ((turn.degrees / 90) % 4 + 4) % 4;
    for (int k = 0; k < quarterTurns; ++k) {
        const double t = x;
        x = -y;
        y = t;
    }
    return {x < 0 ? -1 : 1, y < 0 ? -1 : 1};
}

TEST(ExifOrientationTest, EachTurnBringsThePictureUpright) {
    // Where the stored top-left and top-right corners belong in the upright picture,
    // from the standard's definition of each value.
    struct Expected {
        Orientation o;
        Corner topLeft, topRight;
    };
    const Expected table[] = {
        {Orientation::Upright, {-1, 1}, {1, 1}},           {Orientation::MirroredLeftRight, {1, 1}, {-1, 1}},
        {Orientation::UpsideDown, {1, -1}, {-1, -1}},      {Orientation::MirroredTopBottom, {-1, -1}, {1, -1}},
        {Orientation::Transposed, {-1, 1}, {-1, -1}},      {Orientation::TurnRight, {1, 1}, {1, -1}},
        {Orientation::Transversed, {1, -1}, {1, 1}},       {Orientation::TurnLeft, {-1, -1}, {-1, 1}},
    };
    for (const Expected& e : table) {
        const OrientationTurn turn = TurnFor(e.o);
        const Corner tl = Place(turn, -1), tr = Place(turn, 1);
        EXPECT_EQ(tl.x, e.topLeft.x) << static_cast<int>(e.o);
        EXPECT_EQ(tl.y, e.topLeft.y) << static_cast<int>(e.o);
        EXPECT_EQ(tr.x, e.topRight.x) << static_cast<int>(e.o);
        EXPECT_EQ(tr.y, e.topRight.y) << static_cast<int>(e.o);
        EXPECT_EQ(turn.swapsSides, static_cast<int>(e.o) >= 5) << static_cast<int>(e.o);
    }
}

}  // namespace

#include "capture/FrameNumberStamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

using FrameNumberStamp::Rows;

namespace {

// A caller-owned picture: `stride` bytes per row (row bytes plus padding).
struct Picture {
    int width = 0, height = 0, bytesPerPixel = 0, stride = 0;
    std::vector<uint8_t> bytes;

    Picture(int w, int h, int bpp, int padding, uint8_t fill = 0)
        : width(w), height(h), bytesPerPixel(bpp), stride(w * bpp + padding),
          bytes(static_cast<size_t>(stride) * h, fill) {}
    uint8_t* Data() { return bytes.data(); }
    const uint8_t* Data() const { return bytes.data(); }
    // Byte `i` of pixel (x, y), y counted from the top line, in row order `rows`.
    uint8_t& At(int x, int y, int i, Rows rows = Rows::TopDown) {
        const int memoryRow = rows == Rows::TopDown ? y : height - 1 - y;
        return bytes[static_cast<size_t>(memoryRow) * stride + static_cast<size_t>(x) * bytesPerPixel + i];
    }
};

// Fixed-seed pseudo-random bytes (mt19937's sequence is the same everywhere).
void FillNoise(std::vector<uint8_t>& bytes, uint32_t seed) {
    std::mt19937 generator(seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator() & 0xFF);
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// A YUY2 picture (top-down) converted to BGR with BT.601 limited range (Y 16..235), in
// integer arithmetic with rounding, each pixel using the chroma of its pair.
Picture Yuy2ToBgr(const Picture& yuy2, int bytesPerPixel, Rows rows, int padding) {
    Picture bgr(yuy2.width, yuy2.height, bytesPerPixel, padding, 0xEE);
    for (int y = 0; y < yuy2.height; ++y) {
        const uint8_t* line = yuy2.Data() + static_cast<size_t>(y) * yuy2.stride;
        for (int x = 0; x < yuy2.width; ++x) {
            const uint8_t* pair = line + (x / 2) * 4;
            const bool wholePair = x / 2 * 2 + 1 < yuy2.width;  // an odd width ends in half a pair
            const int c = pair[(x % 2) * 2] - 16, d = pair[1] - 128, e = wholePair ? pair[3] - 128 : 0;
            bgr.At(x, y, 0, rows) = Clamp8((298 * c + 516 * d + 128) >> 8);
            bgr.At(x, y, 1, rows) = Clamp8((298 * c - 100 * d - 208 * e + 128) >> 8);
            bgr.At(x, y, 2, rows) = Clamp8((298 * c + 409 * e + 128) >> 8);
            if (bytesPerPixel == 4) bgr.At(x, y, 3, rows) = 255;
        }
    }
    return bgr;
}

// Whether every padding byte (past the row's pixels) still holds `sentinel`.
bool PaddingHolds(const Picture& p, uint8_t sentinel) {
    for (int y = 0; y < p.height; ++y)
        for (int i = p.width * p.bytesPerPixel; i < p.stride; ++i)
            if (p.bytes[static_cast<size_t>(y) * p.stride + i] != sentinel) return false;
    return true;
}

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive, y from the top line
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The pixels of a 3-byte top-down picture that differ from `grey` in any byte.
Box ChangedBox(Picture& p, uint8_t grey) {
    Box box{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y, 0) != grey || p.At(x, y, 1) != grey || p.At(x, y, 2) != grey) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

struct Size {
    int width, height, padding;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height << " padding " << s.padding; }

constexpr Size kSizes[] = {{320, 240, 0}, {640, 480, 0}, {320, 240, 4}, {642, 481, 4}, {333, 187, 0}, {64, 16, 0}};

struct NumberCase {
    uint32_t number;
    int32_t expected;
};

constexpr NumberCase kNumbers[] = {{0, 0},          {7, 7},           {45, 45},
                                   {90, 90},        {123456, 123456}, {999999, 999999},
                                   {1000000, 0},    {1234567, 234567}, {4294967295u, 967295}};

// How the stamp is written and how the picture reaches Read.
enum class Path { Yuy2ToBgr3BottomUp, Yuy2ToBgr4TopDown, Bgr3TopDown, Bgr3BottomUp, Bgr4TopDown, Bgr4BottomUp };

void PrintTo(Path path, std::ostream* os) {
    constexpr const char* kNames[] = {"YUY2 to BGR3 bottom-up", "YUY2 to BGR4 top-down", "BGR3 top-down",
                                      "BGR3 bottom-up", "BGR4 top-down", "BGR4 bottom-up"};
    *os << kNames[static_cast<int>(path)];
}

class StampRoundTrip : public ::testing::TestWithParam<std::tuple<Path, Size>> {};

TEST_P(StampRoundTrip, ReadGivesTheNumberModuloAMillion) {
    const auto [path, size] = GetParam();
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.number);
        if (path == Path::Yuy2ToBgr3BottomUp || path == Path::Yuy2ToBgr4TopDown) {
            Picture yuy2(size.width, size.height, 2, size.padding);
            FillNoise(yuy2.bytes, c.number);
            FrameNumberStamp::StampYuy2(yuy2.Data(), size.width, size.height, yuy2.stride, c.number);
            const int bpp = path == Path::Yuy2ToBgr3BottomUp ? 3 : 4;
            const Rows rows = path == Path::Yuy2ToBgr3BottomUp ? Rows::BottomUp : Rows::TopDown;
            const Picture bgr = Yuy2ToBgr(yuy2, bpp, rows, size.padding);
            EXPECT_EQ(FrameNumberStamp::Read(bgr.Data(), size.width, size.height, bgr.stride, bpp, rows), c.expected);
            continue;
        }
        const int bpp = path == Path::Bgr3TopDown || path == Path::Bgr3BottomUp ? 3 : 4;
        const Rows rows = path == Path::Bgr3TopDown || path == Path::Bgr4TopDown ? Rows::TopDown : Rows::BottomUp;
        Picture p(size.width, size.height, bpp, size.padding);
        FillNoise(p.bytes, c.number);
        const Picture before = p;
        FrameNumberStamp::StampBgr(p.Data(), size.width, size.height, p.stride, bpp, rows, c.number);
        EXPECT_EQ(FrameNumberStamp::Read(p.Data(), size.width, size.height, p.stride, bpp, rows), c.expected);
        // Only colour bytes of pixels change: padding and alpha keep their noise.
        for (int y = 0; y < size.height; ++y) {
            const size_t row = static_cast<size_t>(y) * p.stride;
            for (int i = 0; i < p.stride; ++i) {
                const bool colour = i < size.width * bpp && i % bpp < 3;
                if (!colour) {
                    ASSERT_EQ(p.bytes[row + i], before.bytes[row + i]) << "row " << y << " byte " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PathsAndSizes, StampRoundTrip,
    ::testing::Combine(::testing::Values(Path::Yuy2ToBgr3BottomUp, Path::Yuy2ToBgr4TopDown, Path::Bgr3TopDown,
                                         Path::Bgr3BottomUp, Path::Bgr4TopDown, Path::Bgr4BottomUp),
                       ::testing::ValuesIn(kSizes)));

class StampBox : public ::testing::TestWithParam<Size> {};

// On a grey picture the stamp's box is every changed pixel: a solid rectangle of black
// and white only, centred, inside the picture, starting and ending on a YUY2 pair.
TEST_P(StampBox, IsASolidCentredRectangleOfBlackAndWhite) {
    const Size size = GetParam();
    constexpr uint8_t kGrey = 0x80, kSentinel = 0x5A;
    Picture p(size.width, size.height, 3, size.padding, kGrey);
    for (int y = 0; y < size.height; ++y)
        std::fill_n(p.bytes.begin() + static_cast<ptrdiff_t>(y) * p.stride + size.width * 3, size.padding, kSentinel);
    FrameNumberStamp::StampBgr(p.Data(), size.width, size.height, p.stride, 3, Rows::TopDown, 888888);
    const Box box = ChangedBox(p, kGrey);

    ASSERT_GE(box.right, box.left);
    // Left and right margins differ by the rounding, the even start and an odd width.
    EXPECT_LE(std::abs(box.left - (size.width - 1 - box.right)), 2 + size.width % 2);
    EXPECT_LE(std::abs(box.top - (size.height - 1 - box.bottom)), 1);
    EXPECT_EQ(box.left % 2, 0);
    EXPECT_EQ(box.Width() % 2, 0);
    // The six digits take a good part of the width, and each font cell is at least 2
    // pixels: no run of white or black inside the box is shorter than 2 pixels.
    EXPECT_GE(box.Width() * 2, size.width);
    EXPECT_TRUE(PaddingHolds(p, kSentinel));
    for (int y = box.top; y <= box.bottom; ++y) {
        int run = 0;
        for (int x = box.left; x <= box.right; ++x) {
            const uint8_t v = p.At(x, y, 0);
            ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
            ASSERT_TRUE(p.At(x, y, 1) == v && p.At(x, y, 2) == v) << x << "," << y;
            const bool runEnds = x == box.right || p.At(x + 1, y, 0) != v;
            ++run;
            if (runEnds) {
                EXPECT_GE(run, 2) << "row " << y << " ending at " << x;
                run = 0;
            }
        }
    }

    // The YUY2 stamp covers the same box: 235/16 luminance, neutral chroma, whole pairs.
    Picture yuy2(size.width, size.height, 2, size.padding, kGrey);
    FrameNumberStamp::StampYuy2(yuy2.Data(), size.width, size.height, yuy2.stride, 888888);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            const uint8_t luma = yuy2.At(x, y, 0);
            const uint8_t chroma = yuy2.At(x, y, 1);
            if (inside) {
                ASSERT_EQ(luma, p.At(x, y, 0) == 255 ? 235 : 16) << x << "," << y;
                ASSERT_EQ(chroma, 128) << x << "," << y;
            } else {
                ASSERT_EQ(luma, kGrey) << x << "," << y;
                ASSERT_EQ(chroma, kGrey) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StampBox, ::testing::ValuesIn(kSizes));

enum class Content { Black, White, Grey, Noise1, Noise2, Stripes };

class UnstampedPicture : public ::testing::TestWithParam<std::tuple<Content, int>> {};

TEST_P(UnstampedPicture, ReadsAsNoNumber) {
    const auto [content, bpp] = GetParam();
    Picture p(320, 240, bpp, 4);
    switch (content) {
        case Content::Black: std::fill(p.bytes.begin(), p.bytes.end(), 0); break;
        case Content::White: std::fill(p.bytes.begin(), p.bytes.end(), 255); break;
        case Content::Grey: std::fill(p.bytes.begin(), p.bytes.end(), 128); break;
        case Content::Noise1: FillNoise(p.bytes, 1); break;
        case Content::Noise2: FillNoise(p.bytes, 2); break;
        case Content::Stripes:
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    for (int i = 0; i < bpp; ++i) p.At(x, y, i) = ((x / 3 + y / 5) % 2) ? 255 : 0;
            break;
    }
    EXPECT_EQ(FrameNumberStamp::Read(p.Data(), p.width, p.height, p.stride, bpp, Rows::TopDown), -1);
    EXPECT_EQ(FrameNumberStamp::Read(p.Data(), p.width, p.height, p.stride, bpp, Rows::BottomUp), -1);
}

INSTANTIATE_TEST_SUITE_P(Contents, UnstampedPicture,
                         ::testing::Combine(::testing::Values(Content::Black, Content::White, Content::Grey,
                                                              Content::Noise1, Content::Noise2, Content::Stripes),
                                            ::testing::Values(3, 4)));

// A stamp with part of it painted over no longer reads.
TEST(FrameNumberStampTest, DamagedStampReadsAsNoNumber) {
    constexpr uint8_t kGrey = 0x80;
    Picture probe(320, 240, 3, 0, kGrey);
    FrameNumberStamp::StampBgr(probe.Data(), 320, 240, probe.stride, 3, Rows::TopDown, 123456);
    const Box box = ChangedBox(probe, kGrey);
    ASSERT_GE(box.Height(), 16);

    struct Damage {
        int left, top, right, bottom;  // inclusive, painted with `value`
        uint8_t value;
    };
    const Damage damages[] = {
        // A white band through the middle eighth of the box crosses gaps that must be black.
        {box.left, box.top + box.Height() * 7 / 16, box.right, box.top + box.Height() * 9 / 16, 255},
        // The right half blackened: the last digits lose their strokes.
        {box.left + box.Width() / 2, box.top, box.right, box.bottom, 0},
        // The margin column on the left painted white.
        {box.left, box.top, box.left + box.Width() / 31, box.bottom, 255},
    };
    for (const Damage& damage : damages) {
        Picture p(320, 240, 3, 0);
        FillNoise(p.bytes, 7);
        FrameNumberStamp::StampBgr(p.Data(), 320, 240, p.stride, 3, Rows::TopDown, 123456);
        ASSERT_EQ(FrameNumberStamp::Read(p.Data(), 320, 240, p.stride, 3, Rows::TopDown), 123456);
        for (int y = damage.top; y <= damage.bottom; ++y)
            for (int x = damage.left; x <= damage.right; ++x)
                for (int i = 0; i < 3; ++i) p.At(x, y, i) = damage.value;
        EXPECT_EQ(FrameNumberStamp::Read(p.Data(), 320, 240, p.stride, 3, Rows::TopDown), -1)
            << "damage at " << damage.left << "," << damage.top;
    }
}

// BottomUp puts the picture's top line last in memory: shown upright (rows reversed into
// a top-down copy) it reads; read with the wrong row order it is upside down.
TEST(FrameNumberStampTest, BottomUpStampIsUprightWhenShownUpright) {
    for (const Rows stampRows : {Rows::BottomUp, Rows::TopDown}) {
        const Rows otherRows = stampRows == Rows::BottomUp ? Rows::TopDown : Rows::BottomUp;
        Picture p(320, 240, 3, 4);
        FillNoise(p.bytes, 3);
        FrameNumberStamp::StampBgr(p.Data(), 320, 240, p.stride, 3, stampRows, 123456);
        EXPECT_NE(FrameNumberStamp::Read(p.Data(), 320, 240, p.stride, 3, otherRows), 123456);

        Picture flipped(320, 240, 3, 4);
        for (int y = 0; y < 240; ++y)
            std::copy_n(p.bytes.begin() + static_cast<ptrdiff_t>(239 - y) * p.stride, p.stride,
                        flipped.bytes.begin() + static_cast<ptrdiff_t>(y) * flipped.stride);
        EXPECT_EQ(FrameNumberStamp::Read(flipped.Data(), 320, 240, flipped.stride, 3, otherRows), 123456);
    }
}

// A stamp read from a copy with another stride and another pixel size.
TEST(FrameNumberStampTest, SurvivesARepackedCopy) {
    Picture p(320, 240, 4, 0);
    FillNoise(p.bytes, 11);
    FrameNumberStamp::StampBgr(p.Data(), 320, 240, p.stride, 4, Rows::TopDown, 654321);
    Picture copy(320, 240, 3, 12);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            for (int i = 0; i < 3; ++i) copy.At(x, y, i, Rows::BottomUp) = p.At(x, y, i);
    EXPECT_EQ(FrameNumberStamp::Read(copy.Data(), 320, 240, copy.stride, 3, Rows::BottomUp), 654321);
}

// Read goes by luminance: a stamp whose white turned yellow and whose black turned blue
// (a tinted conversion) still reads, though blue alone would read it inverted.
TEST(FrameNumberStampTest, ReadsByLuminance) {
    Picture p(320, 240, 3, 0);
    FillNoise(p.bytes, 13);
    FrameNumberStamp::StampBgr(p.Data(), 320, 240, p.stride, 3, Rows::TopDown, 271828);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (p.At(x, y, 0) == 255 && p.At(x, y, 1) == 255 && p.At(x, y, 2) == 255) {
                p.At(x, y, 0) = 60;  // yellow
            } else if (p.At(x, y, 0) == 0 && p.At(x, y, 1) == 0 && p.At(x, y, 2) == 0) {
                p.At(x, y, 0) = 255;  // blue
            }
        }
    EXPECT_EQ(FrameNumberStamp::Read(p.Data(), 320, 240, p.stride, 3, Rows::TopDown), 271828);
}

class TooSmallPicture : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(TooSmallPicture, IsLeftUntouchedAndReadsAsNoNumber) {
    const auto [width, height] = GetParam();
    for (const int bpp : {3, 4}) {
        for (const Rows rows : {Rows::TopDown, Rows::BottomUp}) {
            Picture p(width, height, bpp, 4);
            FillNoise(p.bytes, 5);
            const std::vector<uint8_t> before = p.bytes;
            FrameNumberStamp::StampBgr(p.Data(), width, height, p.stride, bpp, rows, 123456);
            EXPECT_EQ(p.bytes, before);
            std::fill(p.bytes.begin(), p.bytes.end(), 0);
            EXPECT_EQ(FrameNumberStamp::Read(p.Data(), width, height, p.stride, bpp, rows), -1);
        }
    }
    Picture yuy2(width, height, 2, 4);
    FillNoise(yuy2.bytes, 6);
    const std::vector<uint8_t> before = yuy2.bytes;
    FrameNumberStamp::StampYuy2(yuy2.Data(), width, height, yuy2.stride, 123456);
    EXPECT_EQ(yuy2.bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallPicture,
                         ::testing::Values(std::make_tuple(63, 240), std::make_tuple(320, 15),
                                           std::make_tuple(63, 15), std::make_tuple(10, 10),
                                           std::make_tuple(1, 1)));

// Arguments that do not describe a usable picture: nothing is written, nothing is read.
TEST(FrameNumberStampTest, RejectsUnusableArguments) {
    Picture p(320, 240, 4, 0);
    FillNoise(p.bytes, 9);
    FrameNumberStamp::StampBgr(p.Data(), 320, 240, p.stride, 4, Rows::TopDown, 4242);
    ASSERT_EQ(FrameNumberStamp::Read(p.Data(), 320, 240, p.stride, 4, Rows::TopDown), 4242);
    const std::vector<uint8_t> stamped = p.bytes;

    struct Arguments {
        const char* what;
        bool nullPixels;
        int width, height, stride, bpp;
    };
    const Arguments cases[] = {
        {"null pixels", true, 320, 240, 1280, 4},    {"zero width", false, 0, 240, 1280, 4},
        {"negative width", false, -320, 240, 1280, 4}, {"zero height", false, 320, 0, 1280, 4},
        {"negative height", false, 320, -240, 1280, 4}, {"stride below the row", false, 320, 240, 1279, 4},
        {"negative stride", false, 320, 240, -1280, 4}, {"2 bytes per pixel", false, 320, 240, 1280, 2},
        {"5 bytes per pixel", false, 320, 240, 1280, 5}, {"0 bytes per pixel", false, 320, 240, 1280, 0},
    };
    for (const Arguments& a : cases) {
        SCOPED_TRACE(a.what);
        uint8_t* pixels = a.nullPixels ? nullptr : p.Data();
        EXPECT_EQ(FrameNumberStamp::Read(pixels, a.width, a.height, a.stride, a.bpp, Rows::TopDown), -1);
        FrameNumberStamp::StampBgr(pixels, a.width, a.height, a.stride, a.bpp, Rows::TopDown, 999999);
        EXPECT_EQ(p.bytes, stamped);
    }

    // The same bytes seen as YUY2 (2 bytes per pixel).
    const Arguments yuy2Cases[] = {
        {"null pixels", true, 320, 240, 640, 2},       {"zero width", false, 0, 240, 640, 2},
        {"negative height", false, 320, -240, 640, 2}, {"stride below the row", false, 320, 240, 639, 2},
        {"negative stride", false, 320, 240, -640, 2},
    };
    for (const Arguments& a : yuy2Cases) {
        SCOPED_TRACE(a.what);
        FrameNumberStamp::StampYuy2(a.nullPixels ? nullptr : p.Data(), a.width, a.height, a.stride, 999999);
        EXPECT_EQ(p.bytes, stamped);
    }
}

}  // namespace

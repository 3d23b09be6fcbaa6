#include "capture/VirtualCameraPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "capture/FrameNumberStamp.h"

using FrameNumberStamp::Rows;

namespace {

constexpr uint8_t kSentinel = 0xA5;

// A 3-byte bottom-up picture whose row padding holds kSentinel and whose pixels hold
// `fill`.
struct Frame {
    int width, height, stride;
    std::vector<uint8_t> bytes;

    Frame(int w, int h, int padding, uint8_t fill = 0)
        : width(w), height(h), stride(w * 3 + padding), bytes(static_cast<size_t>(stride) * h, kSentinel) {
        for (int row = 0; row < h; ++row)
            std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(row) * stride, w * 3, fill);
    }
    void Render(uint32_t number) { VirtualCameraPicture::Render(bytes.data(), width, height, stride, number); }
    int32_t Read() const {
        return FrameNumberStamp::Read(bytes.data(), width, height, stride, 3, Rows::BottomUp);
    }
    // Byte `i` of pixel (x, y), y counted from the picture's top line.
    uint8_t At(int x, int y, int i) const {
        return bytes[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3 + i];
    }
    bool PaddingHoldsSentinel() const {
        for (int row = 0; row < height; ++row)
            for (int i = width * 3; i < stride; ++i)
                if (bytes[static_cast<size_t>(row) * stride + i] != kSentinel) return false;
        return true;
    }
    // Whether the pixels (not the padding) of two frames are the same.
    bool SamePixels(const Frame& other) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int i = 0; i < 3; ++i)
                    if (At(x, y, i) != other.At(x, y, i)) return false;
        return true;
    }
};

struct Box {
    int left, top, right, bottom;  // inclusive, y from the top line
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where the stamp goes in a picture of this size: the pixels a stamp changes in grey.
Box StampBox(int width, int height) {
    constexpr uint8_t kGrey = 0x80;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * 3 * height, kGrey);
    FrameNumberStamp::StampBgr(grey.data(), width, height, width * 3, 3, Rows::TopDown, 888888);
    Box box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            if (grey[static_cast<size_t>(y) * width * 3 + x] != kGrey) {
                box.left = std::min(box.left, x / 3);
                box.right = std::max(box.right, x / 3);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

struct Size {
    int width, height, padding;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height << " padding " << s.padding; }

class VirtualCameraPictureTest : public ::testing::TestWithParam<Size> {};

TEST_P(VirtualCameraPictureTest, StampReadsAsTheFrameNumber) {
    const Size size = GetParam();
    const uint32_t numbers[] = {0, 1, 14, 15, 449, 123456, 999999, 1000001};
    for (const uint32_t number : numbers) {
        SCOPED_TRACE(number);
        Frame frame(size.width, size.height, size.padding);
        frame.Render(number);
        EXPECT_EQ(frame.Read(), static_cast<int32_t>(number % 1000000));
        EXPECT_TRUE(frame.PaddingHoldsSentinel());
    }
}

// Every pixel is drawn from the number alone: whatever the memory held before, the same
// number gives the same bytes.
TEST_P(VirtualCameraPictureTest, SameNumberGivesTheSameBytes) {
    const Size size = GetParam();
    for (const uint32_t number : {0u, 37u, 4000000000u}) {
        Frame dark(size.width, size.height, size.padding, 0x00);
        Frame light(size.width, size.height, size.padding, 0xFF);
        dark.Render(number);
        light.Render(number);
        EXPECT_TRUE(dark.SamePixels(light)) << number;
        light.Render(number);
        EXPECT_TRUE(dark.SamePixels(light)) << number;
        EXPECT_TRUE(light.PaddingHoldsSentinel());
    }
}

// The picture moves: from one frame to the next a good part of the picture outside the
// stamp changes, in each quarter of it.
TEST_P(VirtualCameraPictureTest, ConsecutiveFramesDifferOutsideTheStamp) {
    const Size size = GetParam();
    const Box box = StampBox(size.width, size.height);
    for (const uint32_t number : {0u, 100u, 999999u}) {
        SCOPED_TRACE(number);
        Frame a(size.width, size.height, size.padding), b(size.width, size.height, size.padding);
        a.Render(number);
        b.Render(number + 1);
        int changed[2][2] = {}, outside[2][2] = {};
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                if (box.Contains(x, y)) continue;
                const int qx = x * 2 / size.width, qy = y * 2 / size.height;
                ++outside[qy][qx];
                if (a.At(x, y, 0) != b.At(x, y, 0) || a.At(x, y, 1) != b.At(x, y, 1) || a.At(x, y, 2) != b.At(x, y, 2))
                    ++changed[qy][qx];
            }
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) EXPECT_GE(changed[qy][qx] * 5, outside[qy][qx]) << qx << "," << qy;
    }
}

// Colourful: most pixels outside the stamp are clearly not grey, and the frame holds
// many colours.
TEST_P(VirtualCameraPictureTest, IsColourful) {
    const Size size = GetParam();
    const Box box = StampBox(size.width, size.height);
    Frame frame(size.width, size.height, size.padding);
    frame.Render(77);
    int coloured = 0, outside = 0;
    std::vector<bool> seen(1 << 15, false);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int b = frame.At(x, y, 0), g = frame.At(x, y, 1), r = frame.At(x, y, 2);
            seen[static_cast<size_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))] = true;
            if (box.Contains(x, y)) continue;
            ++outside;
            if (std::max({r, g, b}) - std::min({r, g, b}) >= 40) ++coloured;
        }
    EXPECT_GE(coloured * 2, outside);
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 200);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VirtualCameraPictureTest,
                         ::testing::Values(Size{320, 240, 0}, Size{320, 240, 4}, Size{640, 480, 1},
                                           Size{176, 144, 3}, Size{161, 121, 2}));

// A picture too small for the stamp is still drawn, without one.
TEST(VirtualCameraPictureLimitsTest, SmallPictureIsDrawnWithoutStamp) {
    Frame dark(40, 12, 4, 0x00), light(40, 12, 4, 0xFF);
    dark.Render(5);
    light.Render(5);
    EXPECT_TRUE(dark.SamePixels(light));
    EXPECT_TRUE(dark.PaddingHoldsSentinel());
    EXPECT_EQ(dark.Read(), -1);
}

TEST(VirtualCameraPictureLimitsTest, RejectsUnusableArguments) {
    Frame frame(320, 240, 0, 0x33);
    const std::vector<uint8_t> before = frame.bytes;
    VirtualCameraPicture::Render(nullptr, 320, 240, 960, 1);
    VirtualCameraPicture::Render(frame.bytes.data(), 0, 240, 960, 1);
    VirtualCameraPicture::Render(frame.bytes.data(), 320, -1, 960, 1);
    VirtualCameraPicture::Render(frame.bytes.data(), 320, 240, 959, 1);
    VirtualCameraPicture::Render(frame.bytes.data(), 320, 240, -960, 1);
    EXPECT_EQ(frame.bytes, before);
}

}  // namespace

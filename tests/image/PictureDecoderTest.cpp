/*
 * Encodes small pictures in memory, passes the bytes to DecodePicture and compares the size and
 * pixels that come back. A pixel is a 32-bit value with alpha in the top byte, and rows run from
 * the top. BMP and PNG pixels are compared exactly, JPEG colours within a tolerance. The second
 * half cuts or alters valid files, or makes their headers claim other sizes, and expects a refusal
 * that leaves an emptied picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "platform/image/PictureDecoder.h"
#include "tests/image/PictureFixtures.h"

namespace {

// 4 x 3: every pixel different; the top row red, green, blue, white.
const std::vector<uint32_t> kSmall = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,  //
    0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,  //
    0xFF000000, 0xFF808080, 0xFFFFFF00, 0xFF00FFFF,
};

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
// decode the test goes on with whatever the picture holds, so sizes are asserted before pixels are
// looked up where the size is in question.
Picture Decode(const Bytes& file, uint32_t maxSide = 4096) {
    Picture picture;
    EXPECT_TRUE(DecodePicture(file.data(), file.size(), maxSide, &picture));
    return picture;
}

struct BmpCase {
    const char* name;
    BmpOptions options;
};

class BmpDecodeTest : public ::testing::TestWithParam<BmpCase> {};

// One expected array serves all kinds, so a decoder that ignored the stored row order would fail.
// The array is opaque throughout: kinds that store no alpha must come back with 0xFF in the top
// byte.
TEST_P(BmpDecodeTest, DecodesExactlyWithTheTopRowFirst) {
    const Picture p = Decode(WriteBmp(4, 3, kSmall, GetParam().options));
    ASSERT_EQ(p.width, 4u);
    ASSERT_EQ(p.height, 3u);
    EXPECT_EQ(p.pixels, kSmall);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BmpDecodeTest,
                         ::testing::Values(BmpCase{"Palette8", {8, false, false}}, BmpCase{"Rle8", {8, false, true}},
                                           BmpCase{"Rgb24", {24, false, false}},
                                           BmpCase{"Rgb24TopDown", {24, true, false}},
                                           BmpCase{"Rgb32", {32, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureDecoderTest, ThirtyTwoBitBmpKeepsItsAlpha) {
    std::vector<uint32_t> pixels = kSmall;
    // Full red at alpha 0x80 shows up premultiplying, which would give 0x80800000.
    pixels[0] = 0x80FF0000;
    const Picture p = Decode(WriteBmp(4, 3, pixels, {32, false, false}));
    EXPECT_EQ(p.pixels[0], 0x80FF0000u);
}

TEST(PictureDecoderTest, JpegDecodesUprightAndOpaque) {
    // Top half red, bottom half blue, 64 x 48.
    std::vector<uint32_t> pixels(64 * 48);
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = y < 24 ? 0xFFFF0000 : 0xFF0000FF;
    const Picture p = Decode(WriteJpeg(64, 48, pixels));
    ASSERT_EQ(p.width, 64u);
    ASSERT_EQ(p.height, 48u);
    // Compares the four bytes of a pixel one by one, each at most 12 apart. The casts to int come
    // before the subtraction because an unsigned difference such as 0xFE - 0xFF would wrap to a
    // huge number.
    auto near = [](uint32_t got, uint32_t want) {
        for (int c = 0; c < 32; c += 8)
            if (std::abs(static_cast<int>((got >> c) & 0xFF) - static_cast<int>((want >> c) & 0xFF)) > 12) return false;
        return true;
    };
    EXPECT_TRUE(near(p.At(10, 5), 0xFFFF0000)) << std::hex << p.At(10, 5);
    EXPECT_TRUE(near(p.At(50, 40), 0xFF0000FF)) << std::hex << p.At(50, 40);
    // Checked exactly, since the tolerance above would let an alpha of 0xF3 pass.
    EXPECT_EQ(p.At(50, 40) >> 24, 0xFFu);
}

TEST(PictureDecoderTest, LargeJpegIsScaledByTheDecoderToFit) {
    std::vector<uint32_t> pixels(400 * 300, 0xFF336699);
    // The next scale up, 3/8, would give a width of 150, over the limit, while resizing to the
    // limit itself would give 128 x 96.
    const Picture p = Decode(WriteJpeg(400, 300, pixels), 128);
    EXPECT_EQ(p.width, 100u);  // 2/8 is the largest scale that fits 128
    EXPECT_EQ(p.height, 75u);
}

TEST(PictureDecoderTest, PngKeepsItsAlpha) {
    std::vector<uint32_t> pixels = kSmall;
    // Alpha 0 with the red kept: a decoder that multiplied colour by alpha would return 0 here.
    pixels[0] = 0x00FF0000;
    pixels[5] = 0x7F405060;
    const Picture p = Decode(WritePng(4, 3, pixels));
    EXPECT_EQ(p.pixels, pixels);
}

TEST(PictureDecoderTest, LargePngIsShrunkByAveraging) {
    // 8 x 2: columns alternate black and white; shrunk to 4 x 2 every pixel is grey.
    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = (i % 2) ? 0xFFFFFFFF : 0xFF000000;
    // Each shrunk pixel covers one black and one white column: (0 + 255) / 2 is 127.5, rounded up
    // to 0x80. Picking single pixels would give pure black or white instead.
    const Picture p = Decode(WritePng(8, 2, pixels), 4);
    ASSERT_EQ(p.width, 4u);
    ASSERT_EQ(p.height, 2u);
    EXPECT_EQ(p.At(1, 1), 0xFF808080u);
}

// The bytes of a picture file after `damage`.
struct BrokenCase {
    const char* name;
    Bytes (*make)();
};

// Keeps the leading fraction of a file, rounded down to whole bytes. The 4 x 3 BMP has 54 header
// bytes and 36 of pixels, so keeping 0.3 leaves about 27 bytes and ends inside the headers.
Bytes Cut(Bytes file, double keep) {
    file.resize(static_cast<size_t>(static_cast<double>(file.size()) * keep));
    return file;
}

// The fixed seed gives the same pixels on each run, and the unsigned arithmetic wraps by
// definition. Noise compresses badly, which keeps the encoded files long enough to cut and alter.
std::vector<uint32_t> Noise(uint32_t n) {
    std::vector<uint32_t> pixels(n);
    uint32_t s = 12345;
    for (auto& p : pixels) p = (s = s * 1103515245u + 12345u) | 0xFF000000u;
    return pixels;
}

Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes file = WritePng(4, 3, kSmall);
    // IHDR data starts at 16; its CRC covers type and data (bytes 12..28).
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers high byte first: 100000 becomes 00 01 86 A0.
        file[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // Without a fresh checksum the file could be refused for a bad CRC, and the claimed size would
    // go untested. The 17 bytes are the 4 of the type and 13 of data; the CRC follows at 29.
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return file;
}

Bytes JpegClaiming(uint16_t width, uint16_t height) {
    Bytes file = WriteJpeg(16, 16, std::vector<uint32_t>(256, 0xFF808080));
    // Looks for the frame header, FF C0 (baseline) or FF C2 (progressive), starting after the
    // two-byte start marker. Two length bytes and one precision byte follow the marker, then
    // height before width, high byte first. The loop bound keeps i + 8 inside the file.
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return file;
}

Bytes BmpClaiming(int32_t width, int32_t height) {
    Bytes file = WriteBmp(4, 3, kSmall);
    // Width and height follow the 14-byte file header and the 4-byte header size. The copy uses
    // the machine's byte order, which matches BMP on a little-endian host.
    std::memcpy(file.data() + 18, &width, 4);
    std::memcpy(file.data() + 22, &height, 4);
    return file;
}

class BrokenPictureTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPictureTest, IsRefused) {
    const Bytes file = GetParam().make();
    Picture picture;
    // A value no refused file should leave behind, so a decoder that returned false without
    // clearing its output is noticed.
    picture.width = 7;
    EXPECT_FALSE(DecodePicture(file.data(), file.size(), 4096, &picture));
    EXPECT_EQ(picture.width, 0u);
    EXPECT_TRUE(picture.pixels.empty());
}

// The claimed sizes aim at arithmetic limits: 100000 x 100000 pixels do not fit a 32-bit count,
// and INT32_MIN has no positive counterpart in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPictureTest,
    ::testing::Values(
        BrokenCase{"Empty", [] { return Bytes{}; }},
        BrokenCase{"Text", [] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }},
        BrokenCase{"BmpHeaderOnly", [] { return Cut(WriteBmp(4, 3, kSmall), 0.3); }},
        BrokenCase{"BmpTruncated", [] { return Cut(WriteBmp(64, 64, Noise(4096)), 0.6); }},
        BrokenCase{"BmpHuge", [] { return BmpClaiming(100000, 100000); }},
        BrokenCase{"BmpNegativeWidth", [] { return BmpClaiming(-4, 3); }},
        BrokenCase{"BmpMostNegativeHeight", [] { return BmpClaiming(4, INT32_MIN); }},
        BrokenCase{"JpegTruncated", [] { return Cut(WriteJpeg(64, 64, Noise(4096)), 0.5); }},
        BrokenCase{"JpegHeaderOnly", [] { return Cut(WriteJpeg(64, 64, Noise(4096)), 0.05); }},
        BrokenCase{"JpegHuge", [] { return JpegClaiming(65000, 65000); }},
        BrokenCase{"JpegZeroSize", [] { return JpegClaiming(0, 0); }},
        BrokenCase{"JpegClaimsMoreThanItsData", [] { return JpegClaiming(20000, 20000); }},
        BrokenCase{"PngTruncated", [] { return Cut(WritePng(64, 64, Noise(4096)), 0.5); }},
        BrokenCase{"PngCorrupt",
                   [] {
                       Bytes f = WritePng(64, 64, Noise(4096));
                       // XOR with a value other than zero changes each of these 20 bytes.
                       for (size_t i = 60; i < 80; ++i) f[i] ^= 0x5A;
                       return f;
                   }},
        BrokenCase{"PngHuge", [] { return PngClaiming(100000, 100000); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

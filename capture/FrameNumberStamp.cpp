#include "capture/FrameNumberStamp.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace FrameNumberStamp {
namespace {

constexpr int kDigits = 6;
constexpr uint32_t kModulus = 1000000;

// The font: 4 x 6 cells per digit, rows top to bottom, bit 3 the leftmost column.
constexpr int kGlyphWidth = 4;
constexpr int kGlyphHeight = 6;
constexpr uint8_t kGlyphs[10][kGlyphHeight] = {
    {0b0110, 0b1001, 0b1001, 0b1001, 0b1001, 0b0110},  // 0
    {0b0010, 0b0110, 0b0010, 0b0010, 0b0010, 0b0111},  // 1
    {0b0110, 0b1001, 0b0010, 0b0100, 0b1000, 0b1111},  // 2
    {0b1110, 0b0001, 0b0110, 0b0001, 0b0001, 0b1110},  // 3
    {0b1001, 0b1001, 0b1001, 0b1111, 0b0001, 0b0001},  // 4
    {0b1111, 0b1000, 0b1110, 0b0001, 0b0001, 0b1110},  // 5
    {0b0110, 0b1000, 0b1110, 0b1001, 0b1001, 0b0110},  // 6
    {0b1111, 0b0001, 0b0010, 0b0100, 0b0100, 0b0100},  // 7
    {0b0110, 0b1001, 0b0110, 0b1001, 0b1001, 0b0110},  // 8
    {0b0110, 0b1001, 0b1001, 0b0111, 0b0001, 0b0110},  // 9
};

// The stamp's grid of cells: one black cell of margin all round, six glyphs with one
// black column between neighbours. 31 x 8 cells.
constexpr int kGridColumns = kDigits * kGlyphWidth + (kDigits - 1) + 2;
constexpr int kGridRows = kGlyphHeight + 2;

// Smallest picture that gets a stamp, smallest cell, and how many pixels of picture width
// make one pixel of cell (the stamp spans about 70 % of the width: 218 of 320 pixels).
constexpr int kMinimumWidth = 64;
constexpr int kMinimumHeight = 16;
constexpr int kMinimumCell = 2;
constexpr int kWidthPerCellPixel = 44;

// Luminance (0..255) at or above which a sampled cell counts as white.
constexpr int kWhiteThreshold = 128;

// Where the stamp goes, in picture coordinates with y counted from the top line.
struct Layout {
    int cell = 0;  // pixels per cell side; 0: the picture gets no stamp
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
};

// The layout for a picture size. The cell grid starts at the box's top-left corner; the
// box is one pixel wider than the grid when the cell is odd, so that it starts and ends on
// a YUY2 pair boundary.
Layout LayoutFor(int width, int height) {
    Layout layout;
    if (width < kMinimumWidth || height < kMinimumHeight) return layout;
    int cell = std::max(kMinimumCell, width / kWidthPerCellPixel);
    cell = std::min({cell, width / kGridColumns, height / kGridRows});
    if (cell < kMinimumCell) return layout;
    layout.cell = cell;
    layout.boxWidth = kGridColumns * cell + (cell % 2);
    layout.boxHeight = kGridRows * cell;
    layout.boxX = ((width - layout.boxWidth) / 2) & ~1;
    layout.boxY = (height - layout.boxHeight) / 2;
    return layout;
}

// The six digits of `number` modulo 1,000,000, most significant first.
void DigitsOf(uint32_t number, int (&digits)[kDigits]) {
    uint32_t rest = number % kModulus;
    for (int i = kDigits - 1; i >= 0; --i) {
        digits[i] = static_cast<int>(rest % 10);
        rest /= 10;
    }
}

// Whether cell (column, row) of the grid is white when it shows `digits`. Columns past
// the grid (the box's extra pixel column) are black.
bool CellIsWhite(const int (&digits)[kDigits], int column, int row) {
    if (row < 1 || row > kGlyphHeight || column < 1 || column >= kGridColumns - 1) return false;
    const int inner = column - 1;
    const int position = inner % (kGlyphWidth + 1);
    if (position == kGlyphWidth) return false;  // the gap between two digits
    const uint8_t bits = kGlyphs[digits[inner / (kGlyphWidth + 1)]][row - 1];
    return ((bits >> (kGlyphWidth - 1 - position)) & 1) != 0;
}

// Whether a picture of these numbers can be addressed: `rowBytes` per row fit in `stride`.
bool Addressable(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel) {
    return pixels != nullptr && width > 0 && height > 0 &&
           static_cast<int64_t>(stride) >= static_cast<int64_t>(width) * bytesPerPixel;
}

// The first byte of picture line `y` (counted from the top) in memory.
template <typename Byte>
Byte* Line(Byte* pixels, int height, int stride, Rows rows, int y) {
    const int memoryRow = rows == Rows::TopDown ? y : height - 1 - y;
    return pixels + static_cast<std::ptrdiff_t>(memoryRow) * stride;
}

}  // namespace

void StampYuy2(uint8_t* pixels, int width, int height, int stride, uint32_t number) {
    if (!Addressable(pixels, width, height, stride, 2)) return;
    const Layout layout = LayoutFor(width, height);
    if (layout.cell == 0) return;
    int digits[kDigits];
    DigitsOf(number, digits);
    constexpr uint8_t kWhiteY = 235, kBlackY = 16, kNeutralChroma = 128;
    for (int y = 0; y < layout.boxHeight; ++y) {
        uint8_t* line = Line(pixels, height, stride, Rows::TopDown, layout.boxY + y);
        const int row = y / layout.cell;
        for (int x = 0; x < layout.boxWidth; x += 2) {
            uint8_t* pair = line + static_cast<std::ptrdiff_t>(layout.boxX + x) * 2;
            pair[0] = CellIsWhite(digits, x / layout.cell, row) ? kWhiteY : kBlackY;
            pair[1] = kNeutralChroma;
            pair[2] = CellIsWhite(digits, (x + 1) / layout.cell, row) ? kWhiteY : kBlackY;
            pair[3] = kNeutralChroma;
        }
    }
}

void StampBgr(uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows, uint32_t number) {
    if (bytesPerPixel != 3 && bytesPerPixel != 4) return;
    if (!Addressable(pixels, width, height, stride, bytesPerPixel)) return;
    const Layout layout = LayoutFor(width, height);
    if (layout.cell == 0) return;
    int digits[kDigits];
    DigitsOf(number, digits);
    for (int y = 0; y < layout.boxHeight; ++y) {
        uint8_t* line = Line(pixels, height, stride, rows, layout.boxY + y);
        const int row = y / layout.cell;
        for (int x = 0; x < layout.boxWidth; ++x) {
            uint8_t* pixel = line + static_cast<std::ptrdiff_t>(layout.boxX + x) * bytesPerPixel;
            const uint8_t value = CellIsWhite(digits, x / layout.cell, row) ? 255 : 0;
            pixel[0] = value;
            pixel[1] = value;
            pixel[2] = value;
        }
    }
}

int32_t Read(const uint8_t* pixels, int width, int height, int stride, int bytesPerPixel, Rows rows) {
    if (bytesPerPixel != 3 && bytesPerPixel != 4) return -1;
    if (!Addressable(pixels, width, height, stride, bytesPerPixel)) return -1;
    const Layout layout = LayoutFor(width, height);
    if (layout.cell == 0) return -1;

    // Every cell of the grid, sampled at its centre: one bit per cell, the glyph bits of
    // each digit gathered as in the font.
    uint8_t glyphs[kDigits][kGlyphHeight] = {};
    for (int row = 0; row < kGridRows; ++row) {
        const uint8_t* line = Line(pixels, height, stride, rows, layout.boxY + row * layout.cell + layout.cell / 2);
        for (int column = 0; column < kGridColumns; ++column) {
            const int x = layout.boxX + column * layout.cell + layout.cell / 2;
            const uint8_t* pixel = line + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
            // BT.601 luma weights in 1/256.
            const int luminance = (29 * pixel[0] + 150 * pixel[1] + 77 * pixel[2] + 128) >> 8;
            const bool white = luminance >= kWhiteThreshold;
            const bool inGlyphRows = row >= 1 && row <= kGlyphHeight;
            const int inner = column - 1;
            const int position = inner % (kGlyphWidth + 1);
            const bool inGlyph = inGlyphRows && column >= 1 && column < kGridColumns - 1 && position < kGlyphWidth;
            if (!inGlyph) {
                if (white) return -1;  // margin or gap: must be black
                continue;
            }
            if (white)
                glyphs[inner / (kGlyphWidth + 1)][row - 1] |=
                    static_cast<uint8_t>(1u << (kGlyphWidth - 1 - position));
        }
    }

    int32_t number = 0;
    for (const auto& glyph : glyphs) {
        int digit = -1;
        for (int d = 0; d < 10 && digit < 0; ++d)
            if (std::equal(std::begin(glyph), std::end(glyph), std::begin(kGlyphs[d]))) digit = d;
        if (digit < 0) return -1;
        number = number * 10 + digit;
    }
    return number;
}

}  // namespace FrameNumberStamp

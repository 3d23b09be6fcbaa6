// Texture stage 0 on the OpenGL device: every way of taking colour and alpha from the
// texel and the vertex colour, one after another on one device, so that a set-up never
// draws with the program of another.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "compositor/LayerVertex.h"
#include "tests/gl/GlFixture.h"

namespace {

// Texel and vertex colour as A, R, G, B bytes.
constexpr uint32_t kTexel = 0x80C06040;
constexpr uint32_t kVertex = 0xC0FF8020;

// Shift 24 picks alpha, 16 red, 8 green and 0 blue; the byte becomes a fraction of 1, so texel
// alpha 0x80 is about 0.502.
double Channel(uint32_t colour, int shift) { return ((colour >> shift) & 0xFF) / 255.0; }

// Whatever is not the texture counts as the vertex colour. That covers D3DTA_CURRENT too, which in
// stage 0 means the diffuse colour because no stage comes before it.
double Argument(uint32_t which, int shift) {
    return Channel(which == D3DTA_TEXTURE ? kTexel : kVertex, shift);
}

// What the stage makes of one channel.
double Term(uint32_t op, uint32_t arg1, uint32_t arg2, int shift) {
    switch (op) {
        case D3DTOP_SELECTARG1: return Argument(arg1, shift);
        case D3DTOP_SELECTARG2: return Argument(arg2, shift);
        case D3DTOP_MODULATE: return Argument(arg1, shift) * Argument(arg2, shift);
        // D3DTOP_DISABLE lands here: the vertex colour is expected to pass through unchanged.
        default: return Channel(kVertex, shift);
    }
}

struct StageCase {
    uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
};

// Colour and alpha often take different sources, so a mix-up between the two halves shows. Cases 4
// and 7 use D3DTA_CURRENT, case 6 multiplies the texel colour by itself, and cases 5 and 7 disable
// one half.
constexpr StageCase kCases[] = {
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT},
    {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE},
    {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TEXTURE},
};

class GlStageTest : public GlFixture {
protected:
    // Draws the whole target with the texture and the vertex colour over black, blended
    // by the stage's alpha, and returns the pixel in the middle.
    uint32_t DrawWith(const StageCase& c, Texture* texture) {
        GraphicsDevice& d = *engine->device;
        const uint32_t states[6][2] = {{D3DTSS_COLOROP, c.colourOp}, {D3DTSS_COLORARG1, c.colourArg1},
                                       {D3DTSS_COLORARG2, c.colourArg2}, {D3DTSS_ALPHAOP, c.alphaOp},
                                       {D3DTSS_ALPHAARG1, c.alphaArg1}, {D3DTSS_ALPHAARG2, c.alphaArg2}};
        // All six states are written for every draw, so no case inherits a setting from the one
        // before. The checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        for (const auto& [state, value] : states)
            EXPECT_EQ(d.SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value), S_OK);
        std::array<LayerVertex, 4> quad{};
        // With the identity transforms set by the test these are clip space corners, so the quad
        // fills the target; z = 0.5 lies in front of the depth cleared to 1.0.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = corners[i][0];
            quad[i].y = corners[i][1];
            quad[i].z = 0.5f;
            quad[i].diffuse = kVertex;
            quad[i].tu = (corners[i][0] + 1) / 2;
            quad[i].tv = (corners[i][1] + 1) / 2;
        }
        // Over black the blend adds nothing from behind, so the pixel is the stage's colour times
        // its alpha, which Expected() works out.
        EXPECT_EQ(d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), S_OK);
        EXPECT_EQ(d.BeginScene(), S_OK);
        EXPECT_EQ(d.SetTexture(0, texture), S_OK);
        EXPECT_EQ(d.DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.data(), kLayerVertexStride), S_OK);
        EXPECT_EQ(d.EndScene(), S_OK);
        EXPECT_EQ(d.Present(), S_OK);
        uint32_t w = 0, h = 0;
        EXPECT_EQ(d.GetFrontBufferData(&frame, &w, &h), S_OK);
        return Pixel(kWidth / 2, kHeight / 2);
    }

    static uint32_t Expected(const StageCase& c) {
        // For case 1 alpha is 128 / 255, so texel red 192 becomes 96, green 96 becomes 48 and blue
        // 64 becomes 32, giving FF603020.
        const double alpha = Term(c.alphaOp, c.alphaArg1, c.alphaArg2, 24);
        uint32_t pixel = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
            const double value = Term(c.colourOp, c.colourArg1, c.colourArg2, shift) * alpha;
            pixel |= static_cast<uint32_t>(std::lround(value * 255.0)) << shift;
        }
        return pixel;
    }
};

TEST_F(GlStageTest, EachSetUpTakesColourAndAlphaFromWhereItSays) {
    GraphicsDevice& d = *engine->device;
    const D3DMATRIX identity = [] {
        D3DMATRIX m;
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
        return m;
    }();
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        ASSERT_EQ(d.SetTransform(type, identity), S_OK);
    // All four texels are equal, so neither filtering nor the direction of the texture coordinates
    // affects the result.
    const Bytes file = WritePng(2, 2, std::vector<uint32_t>(4, kTexel));
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(d.CreateTextureFromFileInMemory(file.data(), file.size(), &texture), S_OK);

    // Forwards, then backwards: each set-up follows a different one the second time.
    std::vector<size_t> order;
    for (size_t i = 0; i < std::size(kCases); ++i) order.push_back(i);
    // The index is tested before it is decremented, so the unsigned count reaches 0 and stops
    // without wrapping.
    for (size_t i = std::size(kCases); i-- > 0;) order.push_back(i);
    for (size_t i : order) {
        const StageCase& c = kCases[i];
        char want[16], got[16];
        const uint32_t pixel = DrawWith(c, texture.get());
        std::snprintf(want, sizeof want, "%08X", Expected(c));
        std::snprintf(got, sizeof got, "%08X", pixel);
        // A tolerance of 2 per channel leaves room for rounding in the blend. EXPECT lets the
        // remaining cases run, so one run lists every set-up that is off.
        EXPECT_TRUE(Near(pixel, Expected(c), 2)) << "case " << i << ": want " << want << ", got " << got;
    }
}

}  // namespace

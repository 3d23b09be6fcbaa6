/*
 * Draws small scenes and compares single pixels of the resulting frame with colours worked out by
 * hand. Most tests give a picture to a numbered layer through Rectangle, call Render and then read
 * pixels around the centre, (160, 120). Layers are drawn in rising number and stay set from one
 * Render to the next, which the tests with two renders rely on. Where an edge or an off-centre
 * layer is sampled, its place comes from PixelsPerUnit for that layer's depth number. The mirror
 * test drives the device directly instead and fills the shared frame itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "compositor/LayerVertex.h"
#include "tests/gl/GlFixture.h"

namespace {

// Keeps the leading zeros, so a failed comparison prints all eight digits in alpha, red, green,
// blue order.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The empty subclass gives these tests their own suite name; gtest constructs a new fixture object
// for each test.
class GlDrawingTest : public GlFixture {};

TEST_F(GlDrawingTest, EmptyFrameIsOpaqueBlack) {
    Render();
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(160, 120), 0xFF000000u);
}

TEST_F(GlDrawingTest, LayerLandsWhereTheViewPutsIt) {
    const std::string white = White();
    Rectangle(3, white, 50, -20, 40, 30, 5, 255, 0, 0, 255);
    Render();
    const double scale = PixelsPerUnit(5);
    const double cx = 160 + 50 * scale, cy = 120 + 20 * scale;  // screen y grows downwards
    // Half the 40 by 30 size, in pixels. Each edge is then sampled 1.5 pixels inside and 1.5
    // outside, so rounding at the edge itself cannot decide the result.
    const double hw = 20 * scale, hh = 15 * scale;
    const int x = static_cast<int>(cx), y = static_cast<int>(cy);
    EXPECT_EQ(Hex(Pixel(x, y)), "FFFF0000");
    EXPECT_EQ(Hex(Pixel(static_cast<int>(cx + hw - 1.5), y)), "FFFF0000");
    EXPECT_EQ(Hex(Pixel(static_cast<int>(cx + hw + 1.5), y)), "FF000000");
    EXPECT_EQ(Hex(Pixel(static_cast<int>(cx - hw + 1.5), y)), "FFFF0000");
    EXPECT_EQ(Hex(Pixel(static_cast<int>(cx - hw - 1.5), y)), "FF000000");
    EXPECT_EQ(Hex(Pixel(x, static_cast<int>(cy - hh + 1.5))), "FFFF0000");
    EXPECT_EQ(Hex(Pixel(x, static_cast<int>(cy - hh - 1.5))), "FF000000");
    EXPECT_EQ(Hex(Pixel(x, static_cast<int>(cy + hh - 1.5))), "FFFF0000");
    EXPECT_EQ(Hex(Pixel(x, static_cast<int>(cy + hh + 1.5))), "FF000000");
}

TEST_F(GlDrawingTest, ColourIsTextureTimesVertexColour) {
    const std::string grey = Put("grey.png", WritePng(2, 2, std::vector<uint32_t>(4, 0xFF808080)));
    Rectangle(4, grey, 0, 0, 60, 60, 4, 255, 128, 0, 255);
    Render();
    // Per channel: red 128 * 255 / 255 = 0x80, green 128 * 128 / 255 = 64 = 0x40, blue 0.
    EXPECT_TRUE(Near(Pixel(160, 120), 0xFF804000)) << Hex(Pixel(160, 120));
}

TEST_F(GlDrawingTest, AlphaBlendsOverWhatIsThere) {
    const std::string white = White();
    Rectangle(5, white, 0, 0, 80, 60, 5, 0, 0, 255, 255);
    Rectangle(6, white, 0, 0, 40, 30, 6, 255, 0, 0, 128);
    Render();
    // Alpha 128 / 255 is about 0.502: red 255 * 0.502 = 0x80, and the blue below keeps 255 * 0.498
    // = 0x7F.
    EXPECT_TRUE(Near(Pixel(160, 120), 0xFF80007F, 2)) << Hex(Pixel(160, 120));
    // Texture alpha counts as well: a half-transparent picture at full vertex alpha.
    const std::string half = Put("half.png", WritePng(2, 2, std::vector<uint32_t>(4, 0x80FFFFFF)));
    // Replaces the picture and colour of layer 6 over the same blue layer 5. The factor is again
    // 0x80 / 255, now from the texture, so the expected colour is unchanged.
    Rectangle(6, half, 0, 0, 40, 30, 6, 255, 0, 0, 255);
    Render();
    EXPECT_TRUE(Near(Pixel(160, 120), 0xFF80007F, 2)) << Hex(Pixel(160, 120));
}

TEST_F(GlDrawingTest, NearerLayerDrawnFirstHidesAFartherOneAlsoWhereTransparent) {
    const std::string white = White();
    // Layer 2 is drawn first but lies nearer (depth number 20) and is fully transparent.
    Rectangle(2, white, 0, 0, 40, 30, 20, 255, 255, 255, 0);
    Rectangle(3, white, 0, 0, 100, 80, 4, 0, 255, 0, 255);
    Render();
    // The transparent layer adds no colour but still writes its depth, so the green layer behind
    // fails the depth test here and the black background remains.
    EXPECT_EQ(Hex(Pixel(160, 120)), "FF000000");
    // This point is outside the 40 unit wide near layer but inside the 100 unit wide far one.
    EXPECT_EQ(Hex(Pixel(160 + 50, 120)), "FF00FF00");
    // Drawn in the other order, the nearer transparent layer shows what lies behind it.
    Rectangle(2, white, 0, 0, 100, 80, 4, 0, 255, 0, 255);
    Rectangle(3, white, 0, 0, 40, 30, 20, 255, 255, 255, 0);
    Render();
    EXPECT_EQ(Hex(Pixel(160, 120)), "FF00FF00");
}

TEST_F(GlDrawingTest, PictureStandsUprightAndFillsTheLayer) {
    // Top row red, bottom row blue.
    const std::string picture =
        Put("updown.bmp", WriteBmp(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}));
    Rectangle(7, picture, 0, 0, 80, 80, 7, 255, 255, 255, 255);
    Render();
    // Half the layer's height in pixels. Sampling 4 pixels inside the top and bottom edges keeps
    // clear of the middle, where filtering mixes red and blue.
    const int h = static_cast<int>(40 * PixelsPerUnit(7));
    EXPECT_TRUE(Near(Pixel(160, 120 - h + 4), 0xFFFF0000, 8)) << Hex(Pixel(160, 120 - h + 4));
    EXPECT_TRUE(Near(Pixel(160, 120 + h - 4), 0xFF0000FF, 8)) << Hex(Pixel(160, 120 + h - 4));
}

TEST_F(GlDrawingTest, MirrorAddressingReflectsBeyondOne) {
    GraphicsDevice* d = engine->device.get();
    // Left texel black, right texel white; u runs from 0 to 2 across the whole target.
    const std::string picture = Put("bw.png", WritePng(2, 1, {0xFF000000, 0xFFFFFFFF}));
    std::unique_ptr<Texture> texture;
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(dataDir + "/bw.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(d->CreateTextureFromFileInMemory(bytes.data(), bytes.size(), &texture), S_OK);
    D3DMATRIX identity;
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
    // With all three transforms set to identity, vertex positions are already clip coordinates,
    // and -1 to 1 covers the whole target.
    d->SetTransform(D3DTS_WORLD, identity);
    d->SetTransform(D3DTS_VIEW, identity);
    d->SetTransform(D3DTS_PROJECTION, identity);
    const LayerVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                 {1, 1, 0.5f, 0, 0, 1, 0xFFFFFFFF, 2, 0},
                                 {1, -1, 0.5f, 0, 0, 1, 0xFFFFFFFF, 2, 1},
                                 {-1, -1, 0.5f, 0, 0, 1, 0xFFFFFFFF, 0, 1}};
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), S_OK);
    d->BeginScene();
    d->SetTexture(0, texture.get());
    ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LayerVertex)), S_OK);
    d->EndScene();
    d->Present();
    uint32_t w = 0, h = 0;
    // Pixel reads the fixture's frame, so this draw has to be copied there before the checks.
    ASSERT_EQ(d->GetFrontBufferData(&frame, &w, &h), S_OK);
    // u = 0.25, 0.75, 1.25, 1.75: black, white, white (mirrored), black.
    EXPECT_TRUE(Near(Pixel(40, 120), 0xFF000000, 4)) << Hex(Pixel(40, 120));
    EXPECT_TRUE(Near(Pixel(120, 120), 0xFFFFFFFF, 4)) << Hex(Pixel(120, 120));
    EXPECT_TRUE(Near(Pixel(200, 120), 0xFFFFFFFF, 4)) << Hex(Pixel(200, 120));
    EXPECT_TRUE(Near(Pixel(280, 120), 0xFF000000, 4)) << Hex(Pixel(280, 120));
    // Between texel centres the colours are mixed (bilinear filtering).
    const uint32_t mid = Pixel(80, 120) & 0xFF;
    // Pixel 80 is u = 0.5, halfway between the texel centres at 0.25 and 0.75, so about 127 is
    // expected; unfiltered sampling would give 0 or 255.
    EXPECT_GT(mid, 64u);
    EXPECT_LT(mid, 192u);
    texture.reset();
}

TEST_F(GlDrawingTest, MissingPictureDrawsWithTheTextureBoundBefore) {
    const std::string red = Put("red.png", WritePng(2, 2, std::vector<uint32_t>(4, 0xFFFF0000)));
    Rectangle(2, red, -60, 0, 40, 40, 2, 255, 255, 255, 255);
    Rectangle(3, std::string(HostPath::kDataDirectory) + "missing.png", 60, 0, 40, 40, 3, 255, 255, 255, 255);
    EXPECT_EQ(engine->LayerAt(3).texture, nullptr);
    Render();
    const int x = static_cast<int>(160 + 60 * PixelsPerUnit(3));
    // Layer 3 has a white vertex colour and no texture of its own, so red can only come from the
    // picture layer 2 bound just before.
    EXPECT_EQ(Hex(Pixel(x, 120)), "FFFF0000");
}

TEST_F(GlDrawingTest, TextureReleasedWhileBoundStaysInUseUntilAnotherIsBound) {
    const std::string red = Put("red.png", WritePng(2, 2, std::vector<uint32_t>(4, 0xFFFF0000)));
    Rectangle(2, red, -60, 0, 40, 40, 2, 255, 255, 255, 255);
    Rectangle(3, std::string(HostPath::kDataDirectory) + "missing.png", 60, 0, 40, 40, 3, 255, 255, 255, 255);
    Render();
    // Layer 2's picture is dropped while still bound from the last draw of the frame.
    engine->LayerAt(2).LoadTexture(engine->device.get(), std::string(HostPath::kDataDirectory) + "gone.png",
                                   paths.get());
    // A hidden layer 2 binds nothing in the second frame, so the red must come from the binding
    // left over from the first Render.
    engine->LayerAt(2).visible = 0;
    Render();
    const int x = static_cast<int>(160 + 60 * PixelsPerUnit(3));
    EXPECT_EQ(Hex(Pixel(x, 120)), "FFFF0000");
}

}  // namespace

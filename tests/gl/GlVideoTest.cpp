/*
 * Draws camera pictures through video quads and a video layer, then reads pixels back to check
 * their place and colour. A test first calls StartCamera, which gives the quads their textures,
 * then fills a texture through LockRect and UnlockRect, places the quad or layer, and calls Render
 * before sampling with Pixel. The texture is larger than the 320 by 240 frame and holds the
 * picture bottom line first, so the samples are chosen to expose a flipped picture or texels
 * outside the frame. The last test writes frames from a second thread while the main thread
 * renders.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/gl/GlFixture.h"

namespace {

// Colours are laid out as alpha, red, green, blue from the high byte down, matching the A8R8G8B8
// texels, so they can be written to a texture and compared with Pixel unchanged.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

class GlVideoTest : public GlFixture {
protected:
    void StartCamera() {
        engine->cameraRunning = 1;
        for (auto& quad : engine->videoQuads)
            ASSERT_EQ(engine->device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    &quad->videoTexture),
                      S_OK);
        ASSERT_EQ(engine->PrepareVideoQuads(), S_OK);
    }
    // A camera frame as the renderer writes it: row 0 holds the bottom line of the
    // picture. The picture: red top left, green top right, blue bottom left, white
    // bottom right.
    static void WriteFrame(Texture* texture) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr), S_OK);
        for (uint32_t row = 0; row < 240; ++row) {
            const uint32_t line = 239 - row;  // picture line held by this row
            // Pitch counts bytes and covers a row wider than the 320 texels written, so the row
            // offset is added to a byte pointer before the cast.
            auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
            for (uint32_t x = 0; x < 320; ++x)
                texels[x] = line < 120 ? (x < 160 ? kRed : kGreen) : (x < 160 ? kBlue : kWhite);
        }
        ASSERT_EQ(texture->UnlockRect(0), S_OK);
    }
};

// The textures are requested at 320 by 240; each side must come out as the next power of two, 512
// and 256, with the format kept.
TEST_F(GlVideoTest, VideoTexturesArePowersOfTwo) {
    StartCamera();
    D3DSURFACE_DESC desc;
    ASSERT_EQ(engine->videoQuads[0]->videoTexture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(GlVideoTest, LiveFrameFillsTheQuadUpright) {
    StartCamera();
    WriteFrame(engine->videoQuads[0]->videoTexture.get());
    VideoQuad& live = *engine->videoQuads[0];
    live.SetStartValues(255, K, K, K, K, K, K);
    live.SetMotion(0, 0, 0, 0, 0.01f, 100, 75, 10, 0, 0, 0);
    live.Advance();
    Render();
    const double s = PixelsPerUnit(10);
    // The quad is 100 by 75 units, so 25 and 18 units from the centre land near the middle of each
    // quarter, well away from the colour borders. An upside-down picture would show blue at the
    // top left instead of red.
    const int dx = static_cast<int>(25 * s), dy = static_cast<int>(18 * s);
    EXPECT_TRUE(Near(Pixel(160 - dx, 120 - dy), kRed, 6)) << Hex(Pixel(160 - dx, 120 - dy));
    EXPECT_TRUE(Near(Pixel(160 + dx, 120 - dy), kGreen, 6)) << Hex(Pixel(160 + dx, 120 - dy));
    EXPECT_TRUE(Near(Pixel(160 - dx, 120 + dy), kBlue, 6)) << Hex(Pixel(160 - dx, 120 + dy));
    EXPECT_TRUE(Near(Pixel(160 + dx, 120 + dy), kWhite, 6)) << Hex(Pixel(160 + dx, 120 + dy));
    // Near the edges the frame still fills the quad: no unused texels show.
    const int ex = static_cast<int>(48 * s), ey = static_cast<int>(35 * s);
    // At 48 of the 50 units right of centre, a mapping over all 512 texels would sample about
    // column 501, past the 320 that were written. White here shows that the quad's edge meets the
    // frame's edge.
    EXPECT_TRUE(Near(Pixel(160 + ex, 120 + ey), kWhite, 6)) << Hex(Pixel(160 + ex, 120 + ey));
    EXPECT_TRUE(Near(Pixel(160 - ex, 120 - ey), kRed, 6)) << Hex(Pixel(160 - ex, 120 - ey));
}

// A partial lock made after the texture has already been drawn must show up in the next Render.
// The refused rectangles are measured against the 512 by 256 level, not the 320 by 240 frame, so
// 513 and 257 are each one too far.
TEST_F(GlVideoTest, ALockedRectangleReplacesThoseTexelsAndKeepsTheOthers) {
    StartCamera();
    Texture* texture = engine->videoQuads[0]->videoTexture.get();
    WriteFrame(texture);
    VideoQuad& live = *engine->videoQuads[0];
    live.SetStartValues(255, K, K, K, K, K, K);
    live.SetMotion(0, 0, 0, 0, 0.01f, 100, 75, 10, 0, 0, 0);
    live.Advance();
    Render();
    // The rows of the picture's bottom right quarter become black.
    const RECT corner{160, 0, 320, 120};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, &corner), S_OK);
    for (uint32_t row = 0; row < 120; ++row)
        for (uint32_t x = 0; x < 160; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch)[x] = 0xFF000000u;
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    Render();
    const double s = PixelsPerUnit(10);
    const int dx = static_cast<int>(25 * s), dy = static_cast<int>(18 * s);
    EXPECT_TRUE(Near(Pixel(160 - dx, 120 - dy), kRed, 6)) << Hex(Pixel(160 - dx, 120 - dy));
    EXPECT_TRUE(Near(Pixel(160 + dx, 120 - dy), kGreen, 6)) << Hex(Pixel(160 + dx, 120 - dy));
    EXPECT_TRUE(Near(Pixel(160 - dx, 120 + dy), kBlue, 6)) << Hex(Pixel(160 - dx, 120 + dy));
    EXPECT_EQ(Hex(Pixel(160 + dx, 120 + dy)), "FF000000");
    // A rectangle that is empty or reaches outside the level is refused.
    for (const RECT& bad : {RECT{0, 0, 0, 10}, RECT{0, 0, 513, 10}, RECT{-1, 0, 10, 10}, RECT{0, 200, 10, 257}})
        EXPECT_EQ(texture->LockRect(0, &locked, &bad), D3DERR_INVALIDCALL);
}

TEST_F(GlVideoTest, VideoLayerShowsTheReplayOfItsTapeUpright) {
    StartCamera();
    // Only the quad at index 1 receives a picture, so red and white below prove that tape 1
    // selects that one.
    WriteFrame(engine->videoQuads[1]->videoTexture.get());
    const std::string white = White();
    Layer& layer = engine->LayerAt(4);
    layer.video = 1;
    layer.tapeSelector = 1.0f;
    Rectangle(4, white, 0, 0, 100, 75, 4, 255, 255, 255, 255);
    Render();
    const double s = PixelsPerUnit(4);
    const int dx = static_cast<int>(25 * s), dy = static_cast<int>(18 * s);
    EXPECT_TRUE(Near(Pixel(160 - dx, 120 - dy), kRed, 6)) << Hex(Pixel(160 - dx, 120 - dy));
    EXPECT_TRUE(Near(Pixel(160 + dx, 120 + dy), kWhite, 6)) << Hex(Pixel(160 + dx, 120 + dy));
    // Tape 3 shows the other replay, which holds no picture yet (transparent).
    layer.tapeSelector = 3.0f;
    Render();
    // The same pixel was red under tape 1; with nothing to draw from the other replay, the black
    // behind the layer shows.
    EXPECT_EQ(Hex(Pixel(160 - dx, 120 - dy)), "FF000000");
}

TEST_F(GlVideoTest, FramesWrittenFromAnotherThreadAreDrawn) {
    StartCamera();
    VideoQuad& live = *engine->videoQuads[0];
    live.SetStartValues(255, K, K, K, K, K, K);
    live.SetMotion(0, 0, 0, 0, 0.01f, 100, 75, 10, 0, 0, 0);
    live.Advance();
    Texture* texture = live.videoTexture.get();
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> written{0};
    std::thread writer([&] {
        uint32_t colour = 0;
        while (!stop) {
            D3DLOCKED_RECT locked;
            // A refused lock is simply tried again, and the stop flag is tested between frames, so
            // a frame once begun is also finished.
            if (texture->LockRect(0, &locked, nullptr) != S_OK) continue;
            engine->VideoTextureBusy[0] = 1;
            colour = (colour + 1) & 0xFF;
            for (uint32_t row = 0; row < 240; ++row) {
                auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
                for (uint32_t x = 0; x < 320; ++x) texels[x] = 0xFF000000u | colour << 8;
            }
            texture->UnlockRect(0);
            engine->VideoTextureBusy[0] = 0;
            // Published after the unlock, so the number names a frame that is complete in the
            // texture.
            written = colour;
            std::this_thread::yield();
        }
    });
    // These renders overlap the writer, so which frame they show is unknown and no pixel is
    // checked until it has been joined.
    for (int i = 0; i < 20; ++i) Render();
    stop = true;
    writer.join();
    Render();
    // The colour sits in the green byte: a last frame numbered 5 must read back as FF000500.
    EXPECT_EQ(Hex(Pixel(160, 120)), Hex(0xFF000000u | written.load() << 8));
}

}  // namespace

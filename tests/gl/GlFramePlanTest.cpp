// The frame plan draws opaque layers first and leaves out what cannot show: every frame
// must come out byte for byte as the listed order draws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "tests/gl/GlFixture.h"

namespace {

// Renders the same scene in listed order and through the frame plan, and compares the frames read
// back pixel by pixel. Small hand-built scenes each pin one rule of the plan, some also by its
// counts; a random test then mixes the rules over many scenes and sums the counts. The switch
// drawInListedOrder lives on the engine and carries over from one render to the next: Planned()
// leaves it false and ExpectPlannedEqualsListed() leaves it true, so a test that calls Render()
// itself sets it first.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Makes texels that vary with position and seed, so that a layer drawn in the wrong place or order
// changes the frame. With seed 1 and no holes, texel (2, 1) is FF553603: red 2 * 37 + 11 = 85,
// green 53 + 1 = 54, blue 2 ^ 1 = 3.
std::vector<uint32_t> Pattern(uint32_t width, uint32_t height, uint32_t seed, bool holes) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t alpha = 0xFF;
            // Holes come in 4 x 4 blocks and the remaining texels alternate between opaque and
            // 0x60. Along row 0, x = 0 gives 0, x = 4 gives 0x60 and x = 5 gives 0xFF.
            if (holes) alpha = ((x / 4 + y / 4) % 3 == 0) ? 0 : ((x + y) % 2 ? 0xFF : 0x60);
            pixels[static_cast<size_t>(y) * width + x] =
                alpha << 24 | ((x * 37 + seed * 11) & 0xFF) << 16 | ((y * 53 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
        }
    return pixels;
}

class GlFramePlanTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Going on with an
        // empty dataDir would write the pictures to the root directory.
        if (HasFatalFailure()) return;
        // Tests pick these by index, so the order matters: 0 and 1 are opaque, 2 mixes alphas, 3
        // has alpha 0x80 throughout, and 4 names a file that is not written here.
        pictures = {
            Put("opaque.png", WritePng(32, 32, Pattern(32, 32, 1, false))),
            Put("opaque.jpg", WriteJpeg(48, 32, Pattern(48, 32, 2, false))),
            Put("holes.png", WritePng(32, 32, Pattern(32, 32, 3, true))),
            Put("half.png", WritePng(8, 8, std::vector<uint32_t>(64, 0x80C0FF40))),
            std::string(HostPath::kDataDirectory) + "missing.png",
        };
    }

    // The frame in the listed order, then planned, then listed again (which also shows
    // that the planned frame left the texture binding as the listed order does). A layer
    // without a picture drawn before any other takes the texture the frame before left
    // bound, so the listed frame is drawn twice first.
    void ExpectPlannedEqualsListed(const std::string& what) {
        engine->drawInListedOrder = true;
        Render();
        Render();
        const std::vector<uint32_t> listed = frame;
        engine->drawInListedOrder = false;
        Render();
        const std::vector<uint32_t> planned = frame;
        // Taken straight after the planned frame, before the next listed one is drawn, and summed
        // for the check at the end of the random test.
        const FramePlan::Counts counts = engine->framePlan.LastCounts();
        totals.skipped += counts.skipped;
        totals.depthOnly += counts.depthOnly;
        totals.movedAhead += counts.movedAhead;
        engine->drawInListedOrder = true;
        Render();
        ASSERT_EQ(frame, listed) << what << ": the listed frame after a planned one differs";
        // Stops at the first pixel that differs and turns its index back into a position: 38560 is
        // (160, 120), as 120 * 320 + 160.
        for (size_t i = 0; i < listed.size(); ++i)
            if (planned[i] != listed[i]) {
                FAIL() << what << ": pixel (" << i % kWidth << ", " << i / kWidth << ") planned "
                       << Hex(planned[i]) << ", listed " << Hex(listed[i]) << " (skipped " << counts.skipped
                       << ", colour writes off " << counts.depthOnly << ", moved ahead " << counts.movedAhead
                       << ")";
            }
    }
    // Hides the fixture's Render() so that the pointer can be part of the frame; the size read
    // back is not checked here.
    void Render() {
        engine->RenderFrame(pointerShown, FALSE, FALSE);
        uint32_t w = 0, h = 0;
        ASSERT_EQ(engine->device->GetFrontBufferData(&frame, &w, &h), S_OK);
    }
    FramePlan::Counts Planned() {
        engine->drawInListedOrder = false;
        Render();
        return engine->framePlan.LastCounts();
    }

    std::vector<std::string> pictures;
    FramePlan::Counts totals;
    BOOL pointerShown = FALSE;
};

TEST_F(GlFramePlanTest, TransparentNearerLayerStillHidesAFartherOneDrawnAfterIt) {
    // A larger depth number is nearer: by the fixture's camera formula 20 lies 250 - 15.25 =
    // 234.75 units away and 4 lies 235.75.
    Rectangle(2, pictures[0], 0, 0, 40, 30, 20, 255, 255, 255, 0);
    Rectangle(3, pictures[0], 0, 0, 100, 80, 4, 255, 255, 255, 255);
    engine->drawInListedOrder = true;
    Render();
    EXPECT_EQ(Hex(Pixel(160, 120)), "FF000000");  // the hole its depth makes
    const FramePlan::Counts counts = Planned();
    EXPECT_EQ(Hex(Pixel(160, 120)), "FF000000");
    // Layer 2 adds no colour, but its depth blocks layer 3, so it must still be drawn with colour
    // writes off.
    EXPECT_EQ(counts.depthOnly, 1);
    EXPECT_EQ(counts.skipped, 0);
    ExpectPlannedEqualsListed("transparent in front");
}

TEST_F(GlFramePlanTest, TransparentLayerThatNothingFartherMeetsIsLeftOut) {
    Rectangle(2, pictures[0], 0, 0, 100, 80, 4, 255, 255, 255, 255);
    Rectangle(3, pictures[0], 0, 0, 40, 30, 20, 255, 255, 255, 0);
    // The same two layers in the other order: nothing comes after the transparent one for its
    // depth to hide, so dropping it changes no pixel.
    EXPECT_EQ(Planned().skipped, 1);
    ExpectPlannedEqualsListed("transparent last");
}

TEST_F(GlFramePlanTest, NearerTranslucentLayerDrawnFirstKeepsItsPlace) {
    Rectangle(2, pictures[3], 0, 0, 40, 30, 20, 255, 255, 255, 255);
    Rectangle(3, pictures[0], 0, 0, 100, 80, 4, 255, 255, 255, 255);
    engine->drawInListedOrder = true;
    Render();
    // Half of the picture over black: the opaque layer behind never shows there.
    EXPECT_TRUE(Near(Pixel(160, 120), 0xFF608020, 2)) << Hex(Pixel(160, 120));
    // Moving the opaque layer ahead would make layer 2 blend over its colours instead of over
    // black.
    EXPECT_EQ(Planned().movedAhead, 0);
    ExpectPlannedEqualsListed("translucent in front");
}

TEST_F(GlFramePlanTest, OpaqueLayersOfEqualOrCloseDepthKeepTheirOrder) {
    // The same depth number, then numbers 1/4 apart: one value in a 16-bit depth buffer.
    for (float second : {6.0f, 6.25f, 5.75f}) {
        // The two tints differ, so a swap shows where the layers overlap. A quarter step in the
        // depth number is only 0.25 / 16 = 1/64 unit of distance, and where stored depths are
        // equal the drawing order decides.
        Rectangle(2, pictures[0], -10, 0, 80, 60, 6, 255, 0, 0, 255);
        Rectangle(3, pictures[1], 10, 0, 80, 60, second, 0, 0, 255, 255);
        ExpectPlannedEqualsListed("close depths");
    }
}

TEST_F(GlFramePlanTest, OpaqueNearerLayerIsDrawnFirstAndHiddenLayerLeftOut) {
    Rectangle(2, pictures[2], 0, 0, 40, 30, 3, 255, 255, 255, 200);    // wholly behind layer 4
    Rectangle(3, pictures[3], 60, 0, 80, 60, 2, 255, 255, 255, 255);   // partly behind it
    Rectangle(4, pictures[1], 0, 0, 120, 90, 12, 255, 255, 255, 255);  // opaque, nearest
    const FramePlan::Counts counts = Planned();
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.movedAhead, 1);
    ExpectPlannedEqualsListed("hidden");
}

TEST_F(GlFramePlanTest, LayerWithoutPictureDrawsWithTheTextureTheListedOrderLeftBound) {
    Rectangle(2, pictures[3], -60, 0, 50, 50, 2, 255, 255, 255, 255);
    Rectangle(3, pictures[1], 40, 30, 60, 40, 15, 255, 255, 255, 255);  // opaque, moved ahead
    Rectangle(4, pictures[4], 0, -40, 120, 40, 1, 255, 255, 255, 180);  // no picture: layer 3's
    Rectangle(5, pictures[0], 70, -50, 30, 30, 16, 255, 255, 255, 0);   // alpha 0, left out
    Rectangle(6, pictures[4], -80, 40, 30, 30, 3, 255, 255, 255, 255);  // no picture: layer 5's
    const FramePlan::Counts counts = Planned();
    // Moving layer 3 and dropping layer 5 both change which texture was bound last, yet layers 4
    // and 6 must still get the one the list gives them.
    EXPECT_GE(counts.movedAhead, 1);
    EXPECT_GE(counts.skipped, 1);
    ExpectPlannedEqualsListed("inherited texture");
}

TEST_F(GlFramePlanTest, RandomShowsComeOutAsTheListedOrderDrawsThem) {
    SceneEngine& e = *engine;
    for (auto& quad : e.videoQuads)
        ASSERT_EQ(e.device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &quad->videoTexture),
                  S_OK);
    for (size_t q = 0; q < e.videoQuads.size(); ++q) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(e.videoQuads[q]->videoTexture->LockRect(0, &locked, nullptr), S_OK);
        for (uint32_t row = 0; row < 240; ++row) {
            // Pitch counts bytes, so the row is found on a byte pointer before the cast to texels.
            auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
            // Red keeps the low eight bits of the product. In the second quad x = 200 gives 400 =
            // 0x190, so red is 0x90 and the spare bit falls into alpha, which is already full.
            for (uint32_t x = 0; x < 320; ++x) texels[x] = 0xFF000000u | (x * (q + 1)) << 16 | row << 8 | 0x40;
        }
        e.videoQuads[q]->videoTexture->UnlockRect(0);
    }
    ASSERT_EQ(e.PrepareVideoQuads(), S_OK);

    for (unsigned seed = 1; seed <= 150; ++seed) {
        // Restarting from the seed makes the picks independent of earlier seeds, though layers
        // keep whatever state is not set again below.
        std::mt19937 random(seed);
        auto uniform = [&random](double low, double high) {
            return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
        };
        auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
        e.cameraRunning = chance(0.4) ? 1 : 0;
        const int count = std::uniform_int_distribution<int>(2, 21)(random);
        for (int i = 1; i <= 21; ++i) {
            Layer& layer = e.LayerAt(i);
            layer.visible = 0;
            layer.animating = 0;
            // Both flags are cleared before this test, so a layer passed over here does not stay
            // on from the seed before.
            if (i > count && !chance(0.2)) continue;
            layer.video = (i <= 20 && chance(0.25)) ? 1 : 0;
            layer.tapeSelector = chance(0.5) ? 1.0f : 2.0f;
            const std::string& picture = pictures[std::uniform_int_distribution<size_t>(0, pictures.size() - 1)(random)];
            const double a = uniform(0, 1);
            // One layer in five is fully transparent and 45 in 100 are opaque, which feeds the
            // skipping and reordering paths; the others blend.
            const float alpha = a < 0.2 ? 0.0f : a < 0.65 ? 255.0f : uniform(1, 254);
            // Depths: often equal or a fraction apart; now and then behind the camera.
            float depth = static_cast<float>(std::uniform_int_distribution<int>(0, 12)(random)) * (chance(0.3) ? 0.25f : 1.0f);
            // 4000 puts the layer at 250 - (14 + 250) = -14, behind the camera; -20000 puts it
            // 1486 units away.
            if (chance(0.03)) depth = chance(0.5) ? 4000.0f : -20000.0f;
            const float angle = chance(0.2) ? uniform(-3.2, 3.2) : 0.0f;
            const float x = uniform(-150, 150), y = uniform(-110, 110);
            // A zero width or height now and then gives the plan a layer without area.
            const float w = chance(0.05) ? 0.0f : uniform(5, 280), h = chance(0.05) ? 0.0f : uniform(5, 220);
            const float red = uniform(0, 255), green = uniform(0, 255), blue = uniform(0, 255);
            layer.animating = 1;
            layer.LoadTexture(e.device.get(), picture, paths.get());
            layer.SetStartValues(alpha, 0, 0, red, green, blue, angle);
            layer.SetEndValues(red, green, blue, angle, alpha, w * 0.8f, h * 1.1f);
            const bool moving = chance(0.3);
            layer.SetMotion(x, y, moving ? x + 30 : x, moving ? y - 20 : y, moving ? 0.3f : 0.0f, w, h, depth, 0, 0, 0);
        }
        for (int bar : {26, 27}) {
            Layer& layer = e.LayerAt(bar);
            layer.visible = 0;
            layer.animating = chance(0.5) ? 1 : 0;
            if (layer.animating) layer.LoadTexture(e.device.get(), pictures[chance(0.7) ? 0 : 4], paths.get());
        }
        if (e.cameraRunning) {
            VideoQuad& live = *e.videoQuads[0];
            live.SetStartValues(chance(0.5) ? 255.0f : uniform(0, 255), K, K, K, K, K, K);
            live.SetMotion(uniform(-100, 100), uniform(-80, 80), uniform(-100, 100), uniform(-80, 80), 0.3f,
                           uniform(0, 200), uniform(0, 150), static_cast<float>(std::uniform_int_distribution<int>(0, 12)(random)),
                           0, 0, 0);
        }
        pointerShown = chance(0.3) ? TRUE : FALSE;
        for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
            // The scene moves only between comparisons, since the four renders inside one must all
            // see the same state.
            e.AnimationTick();
            ExpectPlannedEqualsListed("seed " + std::to_string(seed) + " frame " +
                                                        std::to_string(frameIndex));
            // A fatal failure in the helper only leaves the helper, so the loop has to stop here
            // itself.
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
    // The shows exercised every part of the plan.
    EXPECT_GT(totals.skipped, 50);
    // A plan that changed nothing would pass every comparison; these floors, over 150 * 3 = 450
    // planned frames, show that it really acted.
    EXPECT_GT(totals.depthOnly, 50);
    EXPECT_GT(totals.movedAhead, 50);
}

}  // namespace

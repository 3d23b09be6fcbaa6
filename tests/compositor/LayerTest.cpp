/*
 * Checks how a Layer animates between its start and end values, and how float colours are packed
 * into a 32-bit diffuse value. SetStartValues and SetEndValues store the two ends; SetMotion adds
 * place, size and depth, writes the vertices for the start and sets t back to 0. Advance then
 * writes the vertices at the present t and steps t afterwards, so the drawn state lags one step
 * behind the value it returns. Many expected numbers rest on that lag, and on keep markers being
 * resolved from the state reached so far.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "compositor/ColourPacking.h"
#include "compositor/Layer.h"

namespace {

// As a start value this marker takes over the value the layer has now; as an end value, wait or
// step it leaves the stored one.
constexpr float K = Layer::kKeep;

// Vertices 0 and 2 are opposite corners, so their midpoint is the centre even when the layer is
// turned.
float CentreX(const Layer& layer) { return (layer.vertices[0].x + layer.vertices[2].x) / 2; }
float CentreY(const Layer& layer) { return (layer.vertices[0].y + layer.vertices[2].y) / 2; }

// A layer set up as the object files do, waiting `wait` seconds and moving with `step`
// from x 0 to x 10.
void SetUpMoving(Layer& layer, float wait, float step) {
    layer.animating = 1;
    // The arguments are alpha, wait, duration, red, green, blue and angle.
    layer.SetStartValues(255, wait, 1, 255, 255, 255, 0);
    // Here the order differs: red, green, blue, angle, alpha, then full width and height, which
    // are stored halved.
    layer.SetEndValues(255, 255, 255, 0, 255, 20, 20);
    // Start x and y, end x and y, step, width, height, depth, mode, then an offset for x and y.
    layer.SetMotion(0, 0, 10, 0, step, 20, 20, 3, 1, 0, 0);
}

struct WaitCase {
    float wait;
    int firstVisibleTick;
};

class LayerWaitTest : public ::testing::TestWithParam<WaitCase> {};

// Each waiting tick adds 0.05 to elapsed. A wait of 1 is over after 20 ticks, so tick 21 draws.
// For a wait of 2 the float sum after 40 ticks is 1.9999992, just short, so tick 41 still waits
// and tick 42 draws.
TEST_P(LayerWaitTest, FirstDrawnAfterTheTickThatEndsTheWait) {
    Layer layer;
    SetUpMoving(layer, GetParam().wait, 0.1f);
    for (int tick = 1; tick < GetParam().firstVisibleTick; ++tick) {
        EXPECT_EQ(layer.Advance(), 0.0f) << "tick " << tick;
        ASSERT_EQ(layer.visible, 0) << "tick " << tick;
    }
    layer.Advance();
    EXPECT_EQ(layer.visible, 1);
}

INSTANTIATE_TEST_SUITE_P(Waits, LayerWaitTest,
                         ::testing::Values(WaitCase{1.0f, 21}, WaitCase{2.0f, 42}, WaitCase{0.5f, 11},
                                           WaitCase{0.0f, 1}));

// The rounding of the float sum decides on which tick a wait ends. Summing in double or
// multiplying a tick count would shift the ticks expected in LayerWaitTest.
TEST(LayerTest, ElapsedIsAccumulatedInSinglePrecision) {
    Layer layer;
    SetUpMoving(layer, 2.0f, 0.1f);
    for (int i = 0; i < 20; ++i) layer.Advance();
    EXPECT_EQ(layer.elapsed, 1.0000001f);
    for (int i = 0; i < 20; ++i) layer.Advance();
    EXPECT_EQ(layer.elapsed, 1.9999992f);
}

// With step 0.3 the fourth tick draws x = 9 from t = 0.9 and returns 1.0, because 1.2 is clamped.
// The fifth tick is the first to draw the end, x = 10.
TEST(LayerTest, StepsDrawZeroThenEachStepAndClampAtOne) {
    Layer layer;
    SetUpMoving(layer, 0, 0.3f);
    const float drawn[] = {0, 3, 6, 9, 10, 10};
    const float returned[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        const float t = layer.Advance();
        EXPECT_NEAR(t, returned[i], 1e-6) << "tick " << i + 1;
        EXPECT_NEAR(CentreX(layer), drawn[i], 1e-5) << "tick " << i + 1;
    }
}

TEST(LayerTest, StepZeroStaysAtTheStart) {
    Layer layer;
    SetUpMoving(layer, 0, 0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(layer.Advance(), 0.0f);
    EXPECT_EQ(CentreX(layer), 0.0f);
}

// Half of 40 by 30 puts vertex 0 at (20, 15) and vertex 2 at (-20, -15). Depth 5 becomes z = 5 /
// 16 + 14 = 14.3125, and alpha 128 is the 0x80 on top of white.
TEST(LayerTest, WorkedExampleOfAPictureLayer) {
    Layer layer;
    layer.animating = 1;
    layer.SetStartValues(128, 0, 1, 255, 255, 255, 0);
    layer.SetEndValues(255, 255, 255, 0, 128, 40, 30);
    layer.SetMotion(0, 0, 0, 0, 0.1f, 40, 30, 5, 1, 0, 0);
    layer.Advance();
    const LayerVertex& v0 = layer.vertices[0];
    EXPECT_EQ(v0.x, 20.0f);
    EXPECT_EQ(v0.y, 15.0f);
    EXPECT_EQ(v0.z, 14.3125f);
    EXPECT_EQ(v0.diffuse, 0x80FFFFFFu);
    EXPECT_EQ(v0.tu, 1.0f);
    EXPECT_EQ(v0.tv, 0.034f);
    EXPECT_EQ(v0.nz, 1.0f);
    const LayerVertex& v2 = layer.vertices[2];
    EXPECT_EQ(v2.x, -20.0f);
    EXPECT_EQ(v2.y, -15.0f);
    EXPECT_EQ(v2.z, 14.3125f);
    EXPECT_EQ(v2.tu, 0.0f);
    EXPECT_EQ(v2.tv, 0.97f);
}

// SetMotion maps the full 0 to 1 texture range, while Advance switches to narrower coordinates.
// For video tv runs the other way, so vertex 0 has the larger value. Advance works here although
// animating was not set.
TEST(LayerTest, SetUpVerticesUseTheWholePictureAndVideoIsFlipped) {
    Layer picture;
    picture.SetMotion(0, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0);
    EXPECT_EQ(picture.vertices[0].tv, 0.0f);
    EXPECT_EQ(picture.vertices[2].tv, 1.0f);
    EXPECT_EQ(picture.vertices[0].x, 2.0f);
    EXPECT_EQ(picture.vertices[0].y, 1.0f);
    Layer video;
    video.video = 1;
    video.SetMotion(0, 0, 0, 0, 0.1f, 4, 2, 0, 0, 0, 0);
    EXPECT_EQ(video.vertices[0].tv, 1.0f);
    EXPECT_EQ(video.vertices[2].tv, 0.0f);
    video.Advance();
    EXPECT_EQ(video.vertices[0].tu, 0.625f);
    EXPECT_EQ(video.vertices[0].tv, 0.929f);
    EXPECT_EQ(video.vertices[2].tv, 0.01f);
}

TEST(LayerTest, OffsetIsAddedToGivenPositionsOnly) {
    Layer layer;
    layer.SetMotion(10, 5, 20, 30, 0.1f, 4, 4, 1, 0, 2, 3);
    EXPECT_EQ(layer.startX, 12.0f);
    EXPECT_EQ(layer.startY, 8.0f);
    EXPECT_EQ(layer.endX, 22.0f);
    EXPECT_EQ(layer.endY, 33.0f);
    EXPECT_EQ(CentreX(layer), 12.0f);
    EXPECT_EQ(CentreY(layer), 8.0f);
    // The offset of 7 must not reach the kept end, or repeated calls would push it further each
    // time: x stays 22 and does not become 29.
    layer.SetMotion(0, 0, K, K, K, 4, 4, 1, 0, 7, 7);
    EXPECT_EQ(layer.endX, 22.0f);
    EXPECT_EQ(layer.endY, 33.0f);
    EXPECT_EQ(layer.step, 0.1f);
}

// A kept start position comes from the vertices last drawn, not from t. After two ticks t is 0.5,
// but the picture stands at t = 0.25: x = -30 + 0.25 * 80 = -10 and y = 10 - 0.25 * 30 = 2.5.
// Using t would make the layer jump.
TEST(LayerTest, KeepMarkerStartIsThePresentCentreAlsoWhenTurned) {
    Layer layer;
    layer.SetStartValues(255, 0, 1, 255, 255, 255, 0.7f);
    layer.SetEndValues(255, 255, 255, 1.3f, 255, 40, 10);
    layer.SetMotion(-30, 10, 50, -20, 0.25f, 40, 10, 2, 0, 0, 0);
    layer.Advance();
    layer.Advance();  // drawn at t = 0.25: centre (-10, 2.5), turned
    layer.SetMotion(K, K, 0, 0, 0.1f, K, K, 2, 0, 0, 0);
    EXPECT_NEAR(layer.startX, -10.0f, 1e-4);
    EXPECT_NEAR(layer.startY, 2.5f, 1e-4);
}

// Unlike the position, a kept size is worked out from t. Half way from 20 by 10 to 100 by 50 is 60
// by 30, stored as halves 30 and 15.
TEST(LayerTest, KeepMarkerSizeIsTheSizeReachedSoFar) {
    Layer layer;
    layer.SetEndValues(K, K, K, K, K, 100, 50);
    layer.SetMotion(0, 0, 0, 0, 0.5f, 20, 10, 0, 0, 0, 0);
    layer.Advance();  // t is now 0.5
    layer.SetMotion(0, 0, 0, 0, 0.5f, K, K, 0, 0, 0, 0);
    EXPECT_EQ(layer.startHalfWidth, 30.0f);
    EXPECT_EQ(layer.startHalfHeight, 15.0f);
}

TEST(LayerTest, KeepMarkerAlphaIsTheAlphaReachedSoFar) {
    Layer layer;
    layer.SetStartValues(0, 0, 1, 255, 255, 255, 0);
    layer.SetEndValues(K, K, K, K, 255, K, K);
    layer.SetMotion(0, 0, 0, 0, 0.5f, 10, 10, 0, 0, 0, 0);
    layer.Advance();
    ASSERT_EQ(layer.t, 0.5f);
    // This has to come before the next SetMotion, which sets t to 0 and would lose the alpha
    // reached half way.
    layer.SetStartValues(K, K, K, K, K, K, K);
    EXPECT_EQ(layer.startAlpha, 127.5f);
    layer.SetMotion(0, 0, 0, 0, 0.5f, 10, 10, 0, 0, 0, 0);
    // Packing drops the fraction, so 127.5 becomes 127.
    EXPECT_EQ(layer.vertices[0].diffuse >> 24, 127u);
}

TEST(LayerTest, KeepMarkersLeaveWaitDurationAndEndValues) {
    Layer layer;
    layer.SetStartValues(10, 1.5f, 2.5f, 1, 2, 3, 0.5f);
    layer.SetEndValues(4, 5, 6, 1.0f, 200, 8, 6);
    layer.SetStartValues(K, K, K, K, K, K, K);
    layer.SetEndValues(K, K, K, K, K, K, K);
    EXPECT_EQ(layer.wait, 1.5f);
    EXPECT_EQ(layer.duration, 2.5);
    EXPECT_EQ(layer.endRed, 4.0f);
    EXPECT_EQ(layer.endAlpha, 200.0f);
    EXPECT_EQ(layer.endHalfWidth, 4.0f);
    EXPECT_EQ(layer.endHalfHeight, 3.0f);
    // At t = 0 the present values are the start values.
    EXPECT_EQ(layer.startAlpha, 10.0f);
    EXPECT_EQ(layer.startRed, 1.0f);
    EXPECT_EQ(layer.startAngle, 0.5f);
}

// Both setters recompute the flag by comparing the two colours: changing the end green to 10
// clears it, and giving the start the same green sets it again.
TEST(LayerTest, ColourConstantFlagFollowsBothEnds) {
    Layer layer;
    layer.SetStartValues(255, 0, 1, 255, 0, 0, 0);
    layer.SetEndValues(255, 0, 0, 0, 255, 10, 10);
    EXPECT_EQ(layer.colourConstant, 1);
    layer.SetMotion(0, 0, 0, 0, 0.3f, 10, 10, 0, 0, 0, 0);
    layer.Advance();
    layer.Advance();
    EXPECT_EQ(layer.currentRed, 255.0f);
    EXPECT_EQ(layer.currentGreen, 0.0f);
    EXPECT_EQ(layer.vertices[0].diffuse, 0xFFFF0000u);
    layer.SetEndValues(255, 10, 0, K, K, K, K);
    EXPECT_EQ(layer.colourConstant, 0);
    layer.SetStartValues(K, K, K, 255, 10, 0, K);
    EXPECT_EQ(layer.colourConstant, 1);
}

// The corner (20, 15) turns to (-15, 20), that is x' = -y and y' = x. Two ticks are needed because
// the first one draws t = 0.
TEST(LayerTest, QuarterTurnCounterClockwiseAtTheEnd) {
    Layer layer;
    layer.SetStartValues(255, 0, 1, 255, 255, 255, 0);
    layer.SetEndValues(255, 255, 255, std::numbers::pi_v<float> / 2, 255, 40, 30);
    layer.SetMotion(0, 0, 0, 0, 1.0f, 40, 30, 0, 0, 0, 0);
    layer.Advance();
    layer.Advance();  // draws t = 1
    EXPECT_NEAR(layer.vertices[0].x, -15.0f, 1e-4);
    EXPECT_NEAR(layer.vertices[0].y, 20.0f, 1e-4);
    EXPECT_NEAR(layer.currentAngle, std::numbers::pi_v<float> / 2, 1e-6);
}

// With both angles 0 the turning step is skipped, so Advance must not write currentAngle; 0.75 is
// just a value that would show such a write.
TEST(LayerTest, UnturnedLayerKeepsItsCurrentAngle) {
    Layer layer;
    layer.currentAngle = 0.75f;
    SetUpMoving(layer, 0, 0.5f);
    for (int i = 0; i < 4; ++i) layer.Advance();
    EXPECT_EQ(layer.currentAngle, 0.75f);
}

TEST(LayerTest, ModeFourKeepsElapsedAndDepth) {
    Layer layer;
    SetUpMoving(layer, 1.0f, 0.1f);
    for (int i = 0; i < 5; ++i) layer.Advance();
    const float elapsed = layer.elapsed;
    ASSERT_GT(elapsed, 0.0f);
    // In this mode the call takes new targets in the middle of a wait: elapsed runs on and the
    // given depth 9 is ignored, so z stays at 3 / 16 + 14.
    layer.SetMotion(K, K, 5, 5, 0.1f, K, K, 9, Layer::kKeepRunningMode, 0, 0);
    EXPECT_EQ(layer.elapsed, elapsed);
    EXPECT_EQ(layer.depth, 3.0f);
    EXPECT_EQ(layer.vertices[0].z, 3 * 0.0625f + 14);
    layer.SetMotion(K, K, 5, 5, 0.1f, K, K, 9, 1, 0, 0);
    EXPECT_EQ(layer.elapsed, 0.0f);
    EXPECT_EQ(layer.depth, 9.0f);
}

TEST(LayerTest, SetMotionLeavesVisibleAndAnimatingAndRestartsT) {
    Layer layer;
    SetUpMoving(layer, 0, 0.5f);
    layer.Advance();
    layer.Advance();
    layer.animating = 0;
    layer.SetMotion(1, 1, 2, 2, 0.5f, 4, 4, 0, 0, 0, 0);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.animating, 0);
    EXPECT_EQ(layer.t, 0.0f);
}

TEST(LayerTest, NanStepStopsAtTheEndAndNanWaitDoesNotWait) {
    Layer layer;
    SetUpMoving(layer, std::numeric_limits<float>::quiet_NaN(), 0.1f);
    // A NaN wait counts as not given, so the earlier wait (0) stays.
    EXPECT_EQ(layer.wait, 0.0f);
    // Written straight to the fields, since SetStartValues would drop a NaN wait. Comparisons with
    // NaN are false, so the way the checks are phrased decides whether the layer waits for ever
    // or, as expected here, shows at once and ends at t = 1.
    layer.wait = std::numeric_limits<float>::quiet_NaN();
    layer.step = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(layer.Advance(), 1.0f);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.Advance(), 1.0f);
}

TEST(LayerTest, WriteVertexMapsDepthAndIgnoresOutOfRangeIndexes) {
    Layer layer;
    layer.WriteVertex(1, 2, 16, 0, 0, 1, 0x12345678u, 0.5f, 0.25f, 3);
    EXPECT_EQ(layer.vertices[3].z, 15.0f);
    EXPECT_EQ(layer.vertices[3].diffuse, 0x12345678u);
    // A bytewise copy of the vertices shows that indexes 4 and -1, one past either end, are
    // ignored rather than wrapped or clamped onto a valid vertex.
    const auto before = layer.vertices;
    layer.WriteVertex(1, 2, 16, 0, 0, 1, 0, 0, 0, 4);
    layer.WriteVertex(1, 2, 16, 0, 0, 1, 0, 0, 0, -1);
    EXPECT_EQ(std::memcmp(before.data(), layer.vertices.data(), sizeof before), 0);
}

struct PackCase {
    float value;
    uint32_t low;
};

class LowByteTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(LowByteTest, TruncatesAndWrapsThroughTheLowEightBits) {
    EXPECT_EQ(LowByteOf(GetParam().value), GetParam().low) << GetParam().value;
}

// The fraction is cut towards zero, then the low eight bits are kept: 300 gives 300 - 256 = 44,
// and -1 gives 255. C++ leaves converting a float beyond the integer's range undefined, so the
// huge, infinite and NaN cases pin the result to 0.
INSTANTIATE_TEST_SUITE_P(
    Values, LowByteTest,
    ::testing::Values(PackCase{0, 0}, PackCase{255, 255}, PackCase{255.9f, 255}, PackCase{127.5f, 127},
                      PackCase{256, 0}, PackCase{300, 44}, PackCase{-1, 255}, PackCase{-0.5f, 0},
                      PackCase{-257, 255}, PackCase{65537.0f, 1}, PackCase{16777215.0f, 255},
                      PackCase{2147483648.0f, 0}, PackCase{-2147483648.0f, 0}, PackCase{1e10f, 0},
                      PackCase{FLT_MAX, 0}, PackCase{std::numeric_limits<float>::infinity(), 0},
                      PackCase{-std::numeric_limits<float>::infinity(), 0},
                      PackCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// Channels wrap one by one without spilling into their neighbours: 300 becomes 2C and -1 becomes
// FF. A NaN alpha gives 00 and leaves the colour intact.
TEST(ColourPackingTest, PacksAlphaRedGreenBlue) {
    EXPECT_EQ(PackColour(128, 255, 255, 255), 0x80FFFFFFu);
    EXPECT_EQ(PackColour(255, 300, -1, 16), 0xFF2CFF10u);
    EXPECT_EQ(PackColour(std::numeric_limits<float>::quiet_NaN(), 1, 2, 3), 0x00010203u);
}

}  // namespace

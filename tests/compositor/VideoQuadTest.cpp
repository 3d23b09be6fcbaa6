/*
 * Checks VideoQuad, a four-vertex strip kept in a device vertex buffer and moved in steps like a
 * Layer, but without clamping t and without animating size, alpha or angle. SetMotion and Advance
 * write through a buffer lock, so without a buffer, or when the lock fails, they change nothing.
 * Draw reads a busy flag shared with the streaming thread and pauses while it is set, up to a
 * limit. The tests look at the bytes in the fake buffer, the device's call log and the recorded
 * pauses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "compositor/VideoQuad.h"
#include "platform/fake/FakeGraphicsDevice.h"
#include "platform/fake/FakeGraphicsScript.h"
#include "platform/fake/FakeVertexBuffer.h"

namespace {

constexpr float K = Layer::kKeep;

class VideoQuadTest : public ::testing::Test {
protected:
    void GiveBuffer(VideoQuad& q) {
        ASSERT_EQ(device.CreateVertexBuffer(VideoQuad::kBufferBytes, 0, kLayerVertexFormat, D3DPOOL_DEFAULT,
                                            &q.vertexBuffer),
                  S_OK);
    }
    // The vertices as the buffer holds them.
    static LayerVertex BufferVertex(const VideoQuad& q, int slot) {
        // Copied out of raw bytes, one vertex size per slot. The cast holds because the buffers in
        // these tests come from the fake device.
        LayerVertex v;
        const auto& bytes = static_cast<FakeVertexBuffer*>(q.vertexBuffer.get())->Bytes();
        std::memcpy(&v, bytes.data() + slot * sizeof(LayerVertex), sizeof v);
        return v;
    }
    // In strip order slots 0 and 3 are the opposite corners, where a Layer's fan has 0 and 2.
    static float CentreX(const VideoQuad& q) { return (BufferVertex(q, 0).x + BufferVertex(q, 3).x) / 2; }

    // The order of these members matters: the quad is destroyed first, while the device, its
    // script and the busy flags it points to still exist.
    FakeGraphicsScript script;
    FakeGraphicsDevice device{script};
    std::atomic<uint16_t> busy[3] = {};
    VideoQuad quad{0, busy};
};

struct StopCase {
    float step;
    float lastT;
};

class VideoQuadStopTest : public VideoQuadTest, public ::testing::WithParamInterface<StopCase> {};

// A position is drawn only while t is not above 1. Step 0.3 draws 0.9 and then reaches 1.2, so the
// centre rests at 90, not 100. Step 0.05 adds up to 1.0000001, just too much, and rests at 95,
// while step 0.01 reaches 0.9999993 and is still drawn.
TEST_P(VideoQuadStopTest, NoClampSoTheCentreStopsAtTheLastTNotAboveOne) {
    GiveBuffer(quad);
    quad.SetMotion(0, 0, 100, 0, GetParam().step, 10, 10, 0, 0, 0, 0);
    for (int i = 0; i < 300; ++i) quad.Advance();
    EXPECT_GT(quad.t, 1.0f);
    EXPECT_NEAR(CentreX(quad), 100 * GetParam().lastT, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(Steps, VideoQuadStopTest,
                         ::testing::Values(StopCase{0.3f, 0.9f}, StopCase{0.05f, 0.95f},
                                           StopCase{0.01f, 0.9999993f}));

TEST_F(VideoQuadTest, StepsAccumulateInSinglePrecision) {
    GiveBuffer(quad);
    quad.SetMotion(0, 0, 100, 0, 0.05f, 10, 10, 0, 0, 0, 0);
    for (int i = 0; i < 20; ++i) quad.Advance();
    EXPECT_EQ(quad.t, 1.0000001f);
}

// Around the centre (5, 6) a 20 by 10 quad has slot 0 at x = 5 - 10 = -5. SetMotion puts it at y =
// 6 + 5 = 11 and Advance at 6 - 5 = 1 with the same tv, which flips the picture. Alpha 200.7 is
// cut to 200, or C8, and the given colour is ignored in favour of white.
TEST_F(VideoQuadTest, SetMotionWritesTheStripUpsideDownAndAdvanceTurnsItUpright) {
    GiveBuffer(quad);
    quad.SetStartValues(200.7f, K, K, 10, 20, 30, K);
    quad.SetMotion(5, 6, 5, 6, 0.1f, 20, 10, 16, 0, 0, 0);
    LayerVertex s0 = BufferVertex(quad, 0);
    EXPECT_EQ(s0.x, -5.0f);
    EXPECT_EQ(s0.y, 11.0f);  // the first texture row at the top
    EXPECT_EQ(s0.tv, 0.01f);
    EXPECT_EQ(s0.z, 15.0f);
    EXPECT_EQ(s0.diffuse, 0xC8FFFFFFu);  // white with the start alpha
    EXPECT_EQ(BufferVertex(quad, 3).tu, 0.625f);
    EXPECT_EQ(BufferVertex(quad, 3).tv, 0.929f);
    quad.Advance();
    s0 = BufferVertex(quad, 0);
    EXPECT_EQ(s0.y, 1.0f);  // now at the bottom
    EXPECT_EQ(s0.tv, 0.01f);
    EXPECT_EQ(BufferVertex(quad, 3).x, 15.0f);
    EXPECT_EQ(BufferVertex(quad, 3).y, 11.0f);
}

// The end size and end alpha have no effect. Interpolated towards 200, the half width would be 55
// at t = 0.5, but it stays 10.
TEST_F(VideoQuadTest, SizeIsTakenOnlyWhenGivenAndNeverInterpolated) {
    GiveBuffer(quad);
    quad.SetEndValues(K, K, K, K, 0, 200, 200);
    quad.SetMotion(0, 0, 0, 0, 0.5f, 20, 10, 0, 0, 0, 0);
    quad.Advance();
    quad.SetMotion(0, 0, 0, 0, 0.5f, K, K, 0, 0, 0, 0);
    EXPECT_EQ(quad.startHalfWidth, 10.0f);
    EXPECT_EQ(quad.startHalfHeight, 5.0f);
    quad.Advance();
    quad.Advance();
    EXPECT_EQ(BufferVertex(quad, 3).x, 10.0f);
    EXPECT_EQ(BufferVertex(quad, 3).diffuse >> 24, 255u);  // alpha is not interpolated
}

TEST_F(VideoQuadTest, QuadAngleIsNeverSetSoTheLivePictureDoesNotTurn) {
    GiveBuffer(quad);
    quad.SetStartValues(K, K, K, K, K, K, 0.5f);
    quad.SetEndValues(K, K, K, 2.0f, K, K, K);
    quad.SetMotion(0, 0, 0, 0, 0.5f, 20, 10, 0, 0, 0, 0);
    quad.Advance();
    quad.Advance();
    EXPECT_EQ(BufferVertex(quad, 3).x, 10.0f);
    EXPECT_EQ(BufferVertex(quad, 3).y, 5.0f);
}

// The parked vertices have z = 0 directly, outside the depth mapping, which gives 14 for depth 0.
TEST_F(VideoQuadTest, ParkedGeometry) {
    GiveBuffer(quad);
    quad.ResetGeometry();
    EXPECT_EQ(BufferVertex(quad, 0).x, -90.0f);
    EXPECT_EQ(BufferVertex(quad, 0).tu, -0.005f);
    EXPECT_EQ(BufferVertex(quad, 1).tu, 0.63f);
    EXPECT_EQ(BufferVertex(quad, 3).tv, 0.95f);
    EXPECT_EQ(BufferVertex(quad, 2).z, 0.0f);
    EXPECT_EQ(BufferVertex(quad, 2).diffuse, 0xFFFFFFFFu);
}

// The lock is taken before any field is stored, so the fields keep matching what the buffer still
// holds. Advance reports the failure through its return value and leaves t alone.
TEST_F(VideoQuadTest, FailingLockChangesNothing) {
    GiveBuffer(quad);
    quad.SetMotion(1, 2, 3, 4, 0.1f, 5, 6, 7, 0, 0, 0);
    script.vertexBufferLockFails = true;
    quad.SetMotion(10, 20, 30, 40, 0.5f, 50, 60, 8, 0, 0, 0);
    EXPECT_EQ(quad.startX, 1.0f);
    EXPECT_EQ(quad.step, 0.1f);
    EXPECT_EQ(quad.Advance(), VideoQuad::kNotAdvanced);
    EXPECT_EQ(quad.t, 0.0f);
}

// Draw still returns S_OK, so a caller can draw quads that were never prepared without a special
// case.
TEST_F(VideoQuadTest, WithoutABufferNothingIsLockedOrDrawn) {
    quad.SetMotion(10, 20, 30, 40, 0.5f, 50, 60, 8, 0, 0, 0);
    EXPECT_EQ(quad.startX, 0.0f);
    EXPECT_EQ(quad.Advance(), VideoQuad::kNotAdvanced);
    EXPECT_EQ(quad.Draw(&device, 0), S_OK);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(VideoQuadTest, DrawBindsTheVideoTextureAndDrawsTheStrip) {
    GiveBuffer(quad);
    ASSERT_EQ(device.CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &quad.videoTexture), S_OK);
    script.calls.clear();
    quad.Draw(&device, 0);
    // Primitive 5 is Direct3D's triangle strip, here two triangles from vertex 0 with a stride of
    // 36 bytes.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"SetTexture 0 video0", "SetStreamSource 0 vb0 36",
                                                      "DrawPrimitive 5 0 2 tex=video0"}));
    quad.ReleaseCameraTexture();
    EXPECT_EQ(quad.videoTexture, nullptr);
    script.calls.clear();
    quad.Draw(&device, 0);
    // A missing texture is bound as none, unlike in a Layer, so the strip does not show whatever
    // was bound before.
    EXPECT_EQ(script.calls.front(), "SetTexture 0 none");
}

TEST_F(VideoQuadTest, DrawWaitsWhileTheStreamingThreadHoldsTheTexture) {
    GiveBuffer(quad);
    busy[2] = 1;
    std::atomic<bool> released{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // Set before the flag drops. Once Draw has seen the flag at 0, released must already be
        // true, so the check after it cannot race.
        released = true;
        busy[2] = 0;
    });
    quad.Draw(&device, 2);
    EXPECT_TRUE(released.load());
    writer.join();
    EXPECT_EQ(script.calls.back(), "DrawPrimitive 5 0 2 tex=none");
}

TEST_F(VideoQuadTest, BusyWaitPausesThirtyMillisecondsUntilTheFlagDrops) {
    GiveBuffer(quad);
    std::vector<int> pauses;
    // Replaces the real sleep, so the test takes no time and can drop the flag during the second
    // pause.
    quad.pause = [&](int ms) {
        pauses.push_back(ms);
        if (pauses.size() == 2) busy[1] = 0;
    };
    busy[1] = 1;
    quad.Draw(&device, 1);
    EXPECT_EQ(pauses, (std::vector<int>{30, 30}));
    EXPECT_EQ(script.calls.back(), "DrawPrimitive 5 0 2 tex=none");
}

// The full wait is spent once per stuck flag, then the strip is drawn anyway. Without that memory
// each later frame would stall the main thread again.
TEST_F(VideoQuadTest, AStuckFlagHoldsTheMainThreadOnlyOnceAndIsWaitedForAgainAfterItDrops) {
    GiveBuffer(quad);
    int pauses = 0;
    quad.pause = [&](int) { ++pauses; };
    busy[0] = 1;  // a streaming thread that died holding the texture
    quad.Draw(&device, 0);
    EXPECT_EQ(pauses, VideoQuad::kBusyPauseLimit);
    EXPECT_EQ(script.calls.back(), "DrawPrimitive 5 0 2 tex=none");
    quad.Draw(&device, 0);
    quad.Draw(&device, 0);
    EXPECT_EQ(pauses, VideoQuad::kBusyPauseLimit) << "later frames draw at once";
    busy[0] = 0;
    // This draw sees the flag down, which is what makes the quad willing to wait again; the total
    // then comes to twice the limit.
    quad.Draw(&device, 0);
    busy[0] = 1;  // streaming again: a busy texture is waited for once more
    quad.Draw(&device, 0);
    EXPECT_EQ(pauses, 2 * VideoQuad::kBusyPauseLimit);
}

}  // namespace

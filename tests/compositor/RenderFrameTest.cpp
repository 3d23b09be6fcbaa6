/*
 * Runs SceneEngine on a scripted fake device and checks which calls and draws a frame produces.
 * The fixture readies an engine, Show or StartCamera puts layers and video quads into a known
 * state, and RenderFrame is then judged by the script's log, with each draw named by its depth and
 * the texture bound at that moment. The bound texture carries over from draw to draw, so several
 * expectations name a texture the layer itself does not own. Further tests follow the button on
 * layer 25, whose entry animation is started by RenderFrame but moved on by AnimationTick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/compositor/CompositorFixture.h"

namespace {

using Calls = std::vector<std::string>;

class RenderFrameTest : public CompositorFixture {
protected:
    // These tests read each draw in its listed order; the frame plan, which gives the same
    // picture with draws moved or left out, is compared with it on the OpenGL device.
    SceneEngine& ReadyEngine(int32_t layoutClass = 0) {
        // The qualified name is needed: this method hides the one in the fixture, and a plain call
        // would recurse without end.
        SceneEngine& e = CompositorFixture::ReadyEngine(layoutClass);
        e.drawInListedOrder = true;
        return e;
    }
    static void Show(Layer& layer, float depth, bool video = false, float tape = 0) {
        // The video flag is set before SetMotion because the texture coordinates written there
        // depend on it.
        layer.video = video ? 1 : 0;
        layer.tapeSelector = tape;
        layer.SetMotion(0, 0, 0, 0, 0, 10, 10, depth, 0, 0, 0);
        // SetMotion leaves visible alone and no tick runs in most of these tests, so the layer is
        // shown by hand.
        layer.visible = 1;
    }
    // Camera running, the quads prepared and given video textures video0..video2.
    void StartCamera(SceneEngine& e) {
        // Sets only the flag, with no capture behind it, so a frame can be rendered as if pictures
        // were arriving.
        e.cameraRunning = 1;
        ASSERT_EQ(e.PrepareVideoQuads(), S_OK);
        // Created in quad order, so the number in a texture's name is also the index of its quad.
        for (auto& quad : e.videoQuads)
            ASSERT_EQ(e.device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &quad->videoTexture),
                      S_OK);
        // Drops the calls made while setting up, so that a test can expect Clear as the first
        // entry.
        Script().calls.clear();
        Script().draws.clear();
    }
    // Each draw as "fan <depth> <texture>" or "strip <quad start x> <texture>".
    Calls DrawSummary() const {
        Calls out;
        for (const FakeDrawCall& d : graphics.script.draws) {
            char text[96];
            if (d.primitive == D3DPT_TRIANGLEFAN)
                std::snprintf(text, sizeof text, "fan %g %s", static_cast<double>(DepthOf(d)), d.texture.c_str());
            else
                std::snprintf(text, sizeof text, "strip %s", d.texture.c_str());
            out.push_back(text);
        }
        return out;
    }
};

// The bars 27 and 26 come first, then each tape layer right after the strip of its quad, then the
// live strip, then the pictures. Selector 1 picks quad 1 and selector 3 picks quad 2. Layers 3 and
// 12 have no texture of their own, so they are drawn with video0, left bound by the live strip.
TEST_F(RenderFrameTest, DrawOrderWithTheCameraRunning) {
    SceneEngine& e = ReadyEngine(0);
    StartCamera(e);
    e.LayerAt(3).UseTexture("three", nullptr);
    e.LayerAt(26).visible = 1;
    e.LayerAt(27).visible = 1;
    Show(e.LayerAt(3), 3);
    Show(e.LayerAt(5), 5, true, 1.0f);
    Show(e.LayerAt(7), 7, true, 3.0f);
    Show(e.LayerAt(21), 21, true, 1.0f);  // video at 21: never drawn
    Show(e.LayerAt(22), 22);              // never drawn
    Show(e.LayerAt(0), 0);                // never drawn
    Show(e.LayerAt(12), 12);
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(DrawSummary(), (Calls{"fan 27 white", "fan 26 white", "strip video1", "fan 5 video1", "strip video2",
                                    "fan 7 video2", "strip video0", "fan 3 video0", "fan 12 video0"}));
    const Calls& calls = Script().calls;
    EXPECT_EQ(calls.front(), "Clear 0 3 ff000000 1 0");
    EXPECT_EQ(calls[1], "BeginScene");
    EXPECT_EQ(calls[calls.size() - 2], "EndScene");
    EXPECT_EQ(calls.back(), "Present");
}

// A video layer is left out entirely, both its strip and its own fan. Layer 6 draws with no
// texture because nothing was bound before it.
TEST_F(RenderFrameTest, WithoutTheCameraNoVideoIsDrawn) {
    SceneEngine& e = ReadyEngine(0);
    Show(e.LayerAt(5), 5, true, 1.0f);
    Show(e.LayerAt(6), 6);
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(DrawSummary(), (Calls{"fan 6 none"}));
}

TEST_F(RenderFrameTest, NoBarsInLayoutClassOne) {
    SceneEngine& e = ReadyEngine(1);
    e.LayerAt(26).visible = 1;
    e.LayerAt(27).visible = 1;
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_TRUE(Script().draws.empty());
}

// Nothing follows the failed Clear, not even Present. The button was to be shown, yet its entry
// stays pending, so the animation is not used up by a frame nobody saw.
TEST_F(RenderFrameTest, ClearFailureEndsTheFrame) {
    SceneEngine& e = ReadyEngine(0);
    Script().clearResult = D3DERR_DEVICELOST;
    e.RenderFrame(TRUE, FALSE, FALSE);
    EXPECT_EQ(Script().calls, (Calls{"Clear 0 3 ff000000 1 0"}));
    EXPECT_EQ(e.buttonEntryPending, 1);
}

// The log ends with a single Reset: the frame is neither presented again nor drawn again within
// the same call.
TEST_F(RenderFrameTest, PresentFailureResetsOnceWithTheKeptParameters) {
    SceneEngine& e = ReadyEngine(0);
    Script().presentResult = D3DERR_DEVICELOST;
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(Script().calls, (Calls{"Clear 0 3 ff000000 1 0", "BeginScene", "EndScene", "Present", "Reset parameters"}));
}

struct EntryCase {
    int32_t layoutClass;
    float startX, startY, endX, endY, step;
};

// The parameter comes through WithParamInterface because RenderFrameTest already derives from the
// test base class; TestWithParam would bring in a second one.
class ButtonEntryTest : public RenderFrameTest, public ::testing::WithParamInterface<EntryCase> {};

// The first shown frame sets the button up and draws it in the same call, without waiting for a
// tick. It starts with alpha 0, so it fades in while it slides.
TEST_P(ButtonEntryTest, FirstShownFrameStartsTheEntryAnimation) {
    const EntryCase& c = GetParam();
    SceneEngine& e = ReadyEngine(c.layoutClass);
    e.RenderFrame(TRUE, FALSE, FALSE);
    Layer& button = e.LayerAt(25);
    EXPECT_EQ(e.buttonEntryPending, 0);
    EXPECT_EQ(button.visible, 1);
    EXPECT_EQ(button.animating, 1);
    EXPECT_EQ(button.startX, c.startX);
    EXPECT_EQ(button.startY, c.startY);
    EXPECT_EQ(button.endX, c.endX);
    EXPECT_EQ(button.endY, c.endY);
    EXPECT_EQ(button.step, c.step);
    EXPECT_EQ(button.startHalfWidth, 19.05f);
    EXPECT_EQ(button.endHalfHeight, 4.05f);
    EXPECT_EQ(button.startAlpha, 0.0f);
    EXPECT_EQ(button.endAlpha, 255.0f);
    EXPECT_EQ(button.depth, 25.0f);
    // Guards the back() calls below, which are undefined on an empty list.
    ASSERT_FALSE(Script().draws.empty());
    EXPECT_EQ(DrawSummary().back(), "fan 25 normal");
    // Drawn as set up: at its start place with alpha 0.
    EXPECT_EQ(VertexOf(Script().draws.back(), 0).diffuse, 0x00FFFFFFu);
    // Vertex 0 lies on the right edge, half a width from the centre: for class 0 that is 70 +
    // 19.05 = 89.05.
    EXPECT_FLOAT_EQ(VertexOf(Script().draws.back(), 0).x, c.startX + 19.05f);
}

// Classes 0 and 1 move in steps of 0.1, the others in steps of 0.02 and so over five times as many
// ticks. Class 17 gets the same numbers as classes 3 and 5.
INSTANTIATE_TEST_SUITE_P(Classes, ButtonEntryTest,
                         ::testing::Values(EntryCase{0, 70, -65, 90, -65, 0.1f},
                                           EntryCase{1, 84.39f, -67.5f, 105.39f, -67.5f, 0.1f},
                                           EntryCase{2, 83, -65, 101, -65, 0.02f},
                                           EntryCase{3, 80, -66, 101, -66, 0.02f},
                                           EntryCase{4, 80, -70, 106, -70, 0.02f},
                                           EntryCase{5, 80, -66, 101, -66, 0.02f},
                                           EntryCase{6, 80, -65, 100, -65, 0.02f},
                                           EntryCase{17, 80, -66, 101, -66, 0.02f}));

// A hidden frame only marks the entry as pending and leaves t where it was; the restart happens in
// the next shown frame. If each shown frame restarted it, the button would never get past its
// start.
TEST_F(RenderFrameTest, EntryRunsOnceWhileShownAndRestartsAfterAHiddenFrame) {
    SceneEngine& e = ReadyEngine(0);
    Layer& button = e.LayerAt(25);
    e.RenderFrame(TRUE, FALSE, FALSE);
    e.AnimationTick();
    e.AnimationTick();
    const float t = button.t;
    ASSERT_GT(t, 0.0f);
    e.RenderFrame(TRUE, FALSE, FALSE);
    EXPECT_EQ(button.t, t);
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(e.buttonEntryPending, 1);
    EXPECT_EQ(button.t, t);
    e.RenderFrame(TRUE, FALSE, FALSE);
    EXPECT_EQ(button.t, 0.0f);
    EXPECT_EQ(button.startX, 70.0f);
    // The alpha is 0 again, so a restart gives the start alpha anew instead of keeping the one
    // reached before.
    EXPECT_EQ(VertexOf(Script().draws.back(), 0).diffuse >> 24, 0u);
}

// Pressed wins over hover, and also counts without it. Six frames decode only two files, because
// going back to a picture reuses the texture already made.
TEST_F(RenderFrameTest, ButtonPictureFollowsTheStateAndEachFileIsDecodedOnce) {
    SceneEngine& e = ReadyEngine(0);
    const int decodedAtStart = Script().fileTexturesCreated;  // normal.bmp, twice white.jpg
    const struct {
        BOOL hover, pressed;
        const char* picture;
    } frames[] = {{FALSE, FALSE, "normal"}, {TRUE, FALSE, "over"}, {TRUE, TRUE, "push"},
                  {FALSE, TRUE, "push"},    {FALSE, FALSE, "normal"}, {TRUE, FALSE, "over"}};
    for (const auto& f : frames) {
        Script().draws.clear();
        e.RenderFrame(TRUE, f.hover, f.pressed);
        ASSERT_EQ(Script().draws.size(), 1u);
        EXPECT_EQ(Script().draws.back().texture, f.picture);
        EXPECT_NE(e.LayerAt(25).filePath.find(std::string(f.picture) + ".bmp"), std::string::npos);
    }
    EXPECT_EQ(Script().fileTexturesCreated - decodedAtStart, 2);  // over and push
}

TEST_F(RenderFrameTest, MissingButtonPictureDrawsWithTheTextureBoundBefore) {
    // Removed before the hovering frame asks for it, so the load fails and leaves the button
    // without a texture.
    std::filesystem::remove(dataDir + "/over.bmp");
    SceneEngine& e = ReadyEngine(0);
    Show(e.LayerAt(4), 4);
    e.LayerAt(4).UseTexture("four", nullptr);
    e.LayerAt(4).LoadTexture(e.device.get(), "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\push.bmp", paths.get());
    e.RenderFrame(TRUE, TRUE, FALSE);
    EXPECT_EQ(e.LayerAt(25).texture, nullptr);
    // A layer without a texture binds nothing, so the button shows push, still bound from layer 4,
    // instead of being left out.
    EXPECT_EQ(DrawSummary(), (Calls{"fan 4 push", "fan 25 push"}));
}

// Layer 0 is passed over even when animating. Of the quads only the live one moves, and only while
// the camera runs: after the flag drops, its t stays at 0.01.
TEST_F(RenderFrameTest, AnimationTickAdvancesAnimatingLayersAndTheLiveQuad) {
    SceneEngine& e = ReadyEngine(0);
    StartCamera(e);
    for (int i = 0; i < 30; ++i) e.LayerAt(i).animating = 1;
    e.AnimationTick();
    EXPECT_EQ(e.LayerAt(0).visible, 0);
    for (int i = 1; i < 30; ++i) EXPECT_EQ(e.LayerAt(i).visible, 1) << i;
    EXPECT_EQ(e.videoQuads[0]->t, 0.01f);
    EXPECT_EQ(e.videoQuads[1]->t, 0.0f);
    EXPECT_EQ(e.videoQuads[2]->t, 0.0f);
    e.cameraRunning = 0;
    e.AnimationTick();
    EXPECT_EQ(e.videoQuads[0]->t, 0.01f);
}

// The strip for a tape is still issued, but its four corners coincide at (40, 0), so it covers no
// pixels. What it does is bind the tape's texture for the layer drawn after it.
TEST_F(RenderFrameTest, ReplayQuadsStayZeroSizedAndParked) {
    SceneEngine& e = ReadyEngine(0);
    StartCamera(e);
    Show(e.LayerAt(2), 2, true, 2.0f);
    e.RenderFrame(FALSE, FALSE, FALSE);
    const FakeDrawCall& replay = Script().draws[0];
    ASSERT_EQ(replay.primitive, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(replay.texture, "video2");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VertexOf(replay, i).x, 40.0f);
        EXPECT_EQ(VertexOf(replay, i).y, 0.0f);
    }
}

}  // namespace

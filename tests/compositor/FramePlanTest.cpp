// The frame plan on the fake device: which draws it leaves out, which it draws with
// colour writes off, and the texture each draw gets. (Its pictures are compared with the
// listed order's, pixel for pixel, on the OpenGL device.)
#include <gtest/gtest.h>

#include "tests/compositor/CompositorFixture.h"

namespace {

using Calls = std::vector<std::string>;

class FramePlanTest : public CompositorFixture {
protected:
    // Layer `index` as a still 40 x 30 rectangle at (x, 0) with `alpha`, at `depth`.
    static void Show(Layer& layer, float x, float depth, float alpha) {
        layer.SetStartValues(alpha, 0, 0, 255, 255, 255, 0);
        layer.SetEndValues(255, 255, 255, 0, alpha, 40, 30);
        layer.SetMotion(x, 0, x, 0, 0, 40, 30, depth, 0, 0, 0);
        layer.Advance();
    }
    // Each draw as "<depth> <texture>", with " colour off" when colour writes were off.
    Calls DrawSummary() const {
        Calls out;
        for (const FakeDrawCall& d : graphics.script.draws) {
            char text[96];
            std::snprintf(text, sizeof text, "%g %s%s", static_cast<double>(DepthOf(d)), d.texture.c_str(),
                          d.colourWrite == D3DCOLORWRITEENABLE_ALL ? "" : " colour off");
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(FramePlanTest, TransparentLayersAreLeftOutOrDrawnForTheirDepthAlone) {
    SceneEngine& e = ReadyEngine(0);
    e.LayerAt(2).UseTexture("two", nullptr);
    e.LayerAt(2).LoadTexture(e.device.get(), "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\push.bmp", paths.get());
    Show(e.LayerAt(2), 0, 20, 0);  // nearer than layer 3, which comes after it: its depth counts
    Show(e.LayerAt(3), 0, 4, 255);
    Show(e.LayerAt(4), -200, 9, 0);  // nothing after it: left out
    Show(e.LayerAt(5), 0, 1, 128);   // farther than layer 2, after it: keeps it drawn
    e.LayerAt(6).UseTexture("", nullptr);
    Show(e.LayerAt(6), 100, 2, 255);  // no picture: the texture the listed order leaves bound
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(DrawSummary(), (Calls{"20 none colour off", "4 push", "1 push", "2 push"}));
    const FramePlan::Counts counts = e.framePlan.LastCounts();
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.depthOnly, 1);
    EXPECT_FALSE(counts.listed);

    // In the listed order every visible layer is drawn, in full.
    Script().draws.clear();
    e.drawInListedOrder = true;
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_EQ(DrawSummary(), (Calls{"20 push", "4 push", "9 push", "1 push", "2 push"}));
}

TEST_F(FramePlanTest, ColourWritesAreOnAgainForTheNextDraw) {
    SceneEngine& e = ReadyEngine(0);
    e.LayerAt(2).LoadTexture(e.device.get(), "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\push.bmp", paths.get());
    Show(e.LayerAt(2), 0, 20, 0);
    Show(e.LayerAt(3), 0, 4, 200);
    e.RenderFrame(FALSE, FALSE, FALSE);
    ASSERT_EQ(Script().draws.size(), 2u);
    EXPECT_EQ(Script().draws[0].colourWrite, 0u);
    EXPECT_EQ(Script().draws[1].colourWrite, D3DCOLORWRITEENABLE_ALL);
    EXPECT_EQ(Script().renderStates.at(D3DRS_COLORWRITEENABLE), D3DCOLORWRITEENABLE_ALL);
}

TEST_F(FramePlanTest, LayerTakingTheBindingOfTheFrameBeforeMakesTheFrameListed) {
    SceneEngine& e = ReadyEngine(0);
    Show(e.LayerAt(2), 0, 20, 0);  // no picture, drawn first
    Show(e.LayerAt(3), 0, 4, 200);
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_TRUE(e.framePlan.LastCounts().listed);
    EXPECT_EQ(Script().draws.size(), 2u);
}

TEST_F(FramePlanTest, WithoutAViewTheListedOrderIsDrawn) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    Show(e.LayerAt(2), -200, 9, 0);
    e.RenderFrame(FALSE, FALSE, FALSE);
    EXPECT_TRUE(e.framePlan.LastCounts().listed);
    EXPECT_EQ(Script().draws.size(), 1u);
}

}  // namespace

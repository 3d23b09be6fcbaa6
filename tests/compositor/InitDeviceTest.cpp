/*
 * Checks how a scene engine brings up its device and view on the fake drawing library, and how it
 * comes down again. The tests arrange results in the script first, then make the engine, call
 * InitDevice, and in some cases PrepareVideoQuads or SetupView after it. They judge the outcome
 * from the script's record of calls and transforms and from the engine's own layers, quads and
 * present parameters. Because that record also holds the start-up calls, tests interested in a
 * later step clear it just before that step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/compositor/CompositorFixture.h"

namespace {

using Calls = std::vector<std::string>;

class InitDeviceTest : public CompositorFixture {};

TEST_F(InitDeviceTest, CreatesTheDeviceAndSetsTheFixedStateInOrder) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    const Calls& calls = Script().calls;
    // Only the start of the record is compared, so calls that follow the fixed state, such as
    // those for loading pictures, may change without breaking this test. Within the list, both
    // order and arguments must match exactly.
    const Calls expectedStart = {
        "Create 220",
        "GetAdapterDisplayMode 0",
        "CreateDevice 0 1 44",
        "SetRenderState 22 1",
        "SetRenderState 137 0",
        "SetRenderState 7 1",
        "SetTextureStageState 0 1 4",
        "SetTextureStageState 0 2 2",
        "SetTextureStageState 0 3 0",
        "SetTextureStageState 0 4 4",
        "SetTextureStageState 0 13 2",
        "SetTextureStageState 0 14 2",
        "SetTextureStageState 0 17 2",
        "SetTextureStageState 0 16 2",
        "SetRenderState 27 1",
        "SetRenderState 19 5",
        "SetRenderState 20 6",
        "SetVertexShader 152",
    };
    // The slice below takes as many calls as the list holds; with a shorter record its end
    // iterator would lie past the vector, so the test must stop here.
    ASSERT_GE(calls.size(), expectedStart.size());
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<long>(expectedStart.size())), expectedStart);

    const D3DPRESENT_PARAMETERS& p = e.presentParameters;
    // A width of 0 lets Direct3D take the back buffer's size from the window, which it allows for
    // a windowed device.
    EXPECT_EQ(p.BackBufferWidth, 0u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(p.Windowed, TRUE);
    EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(e.buttonEntryPending, 1);
}

// The back buffer follows the desktop's format, while the depth buffer stays D16 whichever format
// the desktop has.
TEST_F(InitDeviceTest, SixteenBitDesktopKeepsTheSixteenBitDepthBuffer) {
    Script().displayFormat = D3DFMT_R5G6B5;
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.presentParameters.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(e.presentParameters.AutoDepthStencilFormat, D3DFMT_D16);
}

TEST_F(InitDeviceTest, PreparesTheButtonAndTheBarsAndTheQuads) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    Layer& button = e.LayerAt(25);
    // The layer remembers the Windows spelling of the path, although the picture itself is read
    // from the fixture's temporary directory.
    EXPECT_EQ(button.filePath, "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\normal.bmp");
    ASSERT_NE(button.texture, nullptr);
    EXPECT_EQ(button.startAlpha, 0.0f);
    EXPECT_EQ(button.duration, 5.0);
    EXPECT_EQ(button.endHalfWidth, 12.7f);
    EXPECT_EQ(button.startHalfWidth, 7.5f);
    EXPECT_EQ(button.startX, 100.0f);
    EXPECT_EQ(button.depth, 25.0f);
    // Loaded but hidden: InitDevice prepares the button and both bars without showing them. The
    // bars differ from the button in starting at full alpha, so visibility alone keeps them off
    // the screen.
    EXPECT_EQ(button.visible, 0);

    for (int i : {26, 27}) {
        Layer& bar = e.LayerAt(i);
        EXPECT_EQ(bar.filePath, "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\white.jpg");
        EXPECT_NE(bar.texture, nullptr);
        EXPECT_EQ(bar.startHalfWidth, 140.0f);
        EXPECT_EQ(bar.startHalfHeight, 15.0f);
        EXPECT_EQ(bar.depth, static_cast<float>(i));
        EXPECT_EQ(bar.visible, 0);
        EXPECT_EQ(bar.startAlpha, 255.0f);
    }
    EXPECT_EQ(e.LayerAt(26).startY, 93.5f);
    EXPECT_EQ(e.LayerAt(27).startY, -93.0f);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(e.videoQuads[i], nullptr);
        EXPECT_EQ(e.videoQuads[i]->index, i);
        // InitDevice creates the quad objects without their vertex buffers; those come with
        // PrepareVideoQuads.
        EXPECT_EQ(e.videoQuads[i]->vertexBuffer, nullptr);
    }
    for (int i = 0; i < 30; ++i) EXPECT_EQ(e.LayerAt(i).animating, 0);
}

// One picture is absent and the other is unreadable; either way the layer ends with a null texture
// and InitDevice still returns S_OK. The path is recorded even when loading fails.
TEST_F(InitDeviceTest, MissingPicturesLeaveLayersWithoutTextureButSucceed) {
    std::filesystem::remove(dataDir + "/white.jpg");
    WriteFile("normal.bmp", "broken picture");
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.LayerAt(26).texture, nullptr);
    EXPECT_EQ(e.LayerAt(26).filePath, "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\white.jpg");
    EXPECT_EQ(e.LayerAt(25).texture, nullptr);
}

TEST_F(InitDeviceTest, SoftwareVertexProcessingWhenHardwareFails) {
    Script().hardwareDeviceResult = D3DERR_NOTAVAILABLE;
    SceneEngine& e = MakeEngine();
    EXPECT_EQ(e.InitDevice(nullptr), S_OK);
    // The second attempt differs from the usual one in its last argument, 24 instead of 44. Its
    // success hides the first attempt's error, so the caller sees S_OK.
    EXPECT_NE(std::find(Script().calls.begin(), Script().calls.end(), "CreateDevice 0 1 24"), Script().calls.end());
    EXPECT_NE(e.device, nullptr);
}

// One way for InitDevice to fail. `arrange` is a plain function pointer, so the lambdas given for
// it can't capture anything; `adapterKept` tells whether `direct3D` is still set after the
// failure.
struct FailureCase {
    const char* name;
    void (*arrange)(FakeGraphicsScript&);
    HRESULT expected;
    bool adapterKept;
};

class InitDeviceFailureTest : public CompositorFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InitDeviceFailureTest, ReturnsTheFailureAndDestroysCleanly) {
    GetParam().arrange(Script());
    SceneEngine& e = MakeEngine();
    EXPECT_EQ(e.InitDevice(nullptr), GetParam().expected);
    EXPECT_EQ(e.device, nullptr);
    EXPECT_EQ(e.layers, nullptr);
    EXPECT_EQ(e.direct3D != nullptr, GetParam().adapterKept);
    // After a failed start the engine has neither device nor layers, yet a frame and a tick must
    // still return. The reset then runs the destructor inside the test body rather than in
    // TearDown.
    e.RenderFrame(TRUE, FALSE, FALSE);
    e.AnimationTick();
    engine.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InitDeviceFailureTest,
    ::testing::Values(
        FailureCase{"NoLibrary", [](FakeGraphicsScript& s) { s.createReturnsNull = true; }, E_FAIL, false},
        FailureCase{"DisplayMode", [](FakeGraphicsScript& s) { s.displayModeResult = D3DERR_NOTAVAILABLE; },
                    D3DERR_NOTAVAILABLE, true},
        FailureCase{"BothDevices",
                    [](FakeGraphicsScript& s) {
                        // The two codes differ on purpose: the expected D3DERR_OUTOFVIDEOMEMORY
                        // shows that the software attempt's result is returned, not the hardware
                        // attempt's.
                        s.hardwareDeviceResult = D3DERR_NOTAVAILABLE;
                        s.softwareDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
                    },
                    D3DERR_OUTOFVIDEOMEMORY, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitDeviceTest, NoGraphicsSystemFails) {
    environment.graphics = nullptr;
    SceneEngine& e = MakeEngine();
    EXPECT_EQ(e.InitDevice(nullptr), E_FAIL);
}

TEST_F(InitDeviceTest, DestructionReleasesEverythingBeforeTheDeviceAndTheAdapterLast) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    ASSERT_EQ(e.PrepareVideoQuads(), S_OK);
    // Gives a quad a texture of its own, so that the release order of quad textures and layer
    // textures can be compared below.
    ASSERT_EQ(e.device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &e.videoQuads[1]->videoTexture),
              S_OK);
    Script().calls.clear();
    engine.reset();
    const Calls& calls = Script().calls;
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter record would
    // wrap round to a huge index.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "Release device");
    EXPECT_EQ(calls.back(), "Release adapter");
    EXPECT_EQ(Script().texturesAlive, 0);
    // Quads (their buffers and textures) go first, then the layers' textures.
    EXPECT_EQ(calls[0], "Release buffer vb0");
    const auto quadTexture = std::find(calls.begin(), calls.end(), "Release texture video0");
    const auto barTexture = std::find(calls.begin(), calls.end(), "Release texture white");
    // Both searches must succeed before the positions are compared. A missing bar texture would
    // give end(), which lies after any found entry, and the comparison would pass wrongly.
    ASSERT_NE(quadTexture, calls.end());
    ASSERT_NE(barTexture, calls.end());
    EXPECT_LT(quadTexture, barTexture);
}

// Neither the constructor nor the destructor touches the drawing library unless InitDevice has
// run.
TEST_F(InitDeviceTest, EngineWithoutDeviceDestroysQuietly) {
    MakeEngine();
    engine.reset();
    EXPECT_TRUE(Script().calls.empty());
}

TEST_F(InitDeviceTest, PrepareVideoQuadsParksTheQuads) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    Script().calls.clear();
    ASSERT_EQ(e.PrepareVideoQuads(), S_OK);
    EXPECT_EQ(Script().calls[0], "CreateVertexBuffer 288 0 152 0");
    // Quad 0 gets a path from -50 to 10 but zero size at its start; quads 1 and 2 start and end at
    // 40, so they have no distance to travel.
    EXPECT_EQ(e.videoQuads[0]->startX, -50.0f);
    EXPECT_EQ(e.videoQuads[0]->endX, 10.0f);
    EXPECT_EQ(e.videoQuads[0]->step, 0.01f);
    EXPECT_EQ(e.videoQuads[0]->startHalfWidth, 0.0f);
    EXPECT_EQ(e.videoQuads[0]->startHalfHeight, 0.0f);
    for (int i : {1, 2}) {
        EXPECT_EQ(e.videoQuads[i]->startX, 40.0f);
        EXPECT_EQ(e.videoQuads[i]->endX, 40.0f);
    }
}

TEST_F(InitDeviceTest, PrepareVideoQuadsFailingPartWayLeavesTheRestWithoutBuffers) {
    // The first quad gets its buffer and the second is refused, which makes PrepareVideoQuads
    // return E_FAIL. The first buffer is kept, not rolled back.
    Script().vertexBuffersAllowed = 1;
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.PrepareVideoQuads(), E_FAIL);
    EXPECT_NE(e.videoQuads[0]->vertexBuffer, nullptr);
    EXPECT_EQ(e.videoQuads[1]->vertexBuffer, nullptr);
    // Turns on the camera and a visible video layer, so that drawing and ticking run with quads
    // that are only partly prepared. The second buffer was never created and must not be locked.
    e.cameraRunning = 1;
    e.LayerAt(4).video = 1;
    e.LayerAt(4).visible = 1;
    e.LayerAt(4).tapeSelector = 1.0f;
    Script().calls.clear();
    e.RenderFrame(FALSE, FALSE, FALSE);
    e.AnimationTick();
    for (const std::string& call : Script().calls) EXPECT_NE(call, "Lock vb1 0 144 0");
}

// A layout class with the camera distance and the button's x that SetupView must choose for it.
struct ViewCase {
    int32_t layoutClass;
    float distance;
    float buttonX;
};

class SetupViewTest : public CompositorFixture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(SetupViewTest, CameraDistanceAndButtonRestingPlace) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    ASSERT_EQ(e.SetupView(GetParam().layoutClass), S_OK);
    EXPECT_EQ(e.layoutClass, GetParam().layoutClass);
    const D3DMATRIX& view = Script().transforms.at(D3DTS_VIEW);
    // Looking from (0, 0, D) at the origin: the view moves every point by -D along z.
    EXPECT_FLOAT_EQ(view.m[3][2], -GetParam().distance);
    // Ones on the diagonal show that the view doesn't mirror x or z: it looks down negative z in a
    // right-handed system. A left-handed view from the same place would have -1 in both.
    EXPECT_FLOAT_EQ(view.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(view.m[2][2], 1.0f);
    Layer& button = e.LayerAt(25);
    EXPECT_EQ(button.startX, GetParam().buttonX);
    // Start and end agree, so the button rests there; SetupView has replaced the start of 100 that
    // InitDevice gave it. Its y and size are the same for every class tested.
    EXPECT_EQ(button.endX, GetParam().buttonX);
    EXPECT_EQ(button.startY, -60.0f);
    EXPECT_EQ(button.startHalfWidth, 11.25f);
    EXPECT_EQ(button.startHalfHeight, 5.625f);
}

// Classes 3, 5 and 6 share distance 248 and x 90, and the out-of-range values -3 and 99 get the
// same pair instead of an error.
INSTANTIATE_TEST_SUITE_P(Classes, SetupViewTest,
                         ::testing::Values(ViewCase{0, 250, 85}, ViewCase{1, 205, 95}, ViewCase{2, 200, 90},
                                           ViewCase{3, 248, 90}, ViewCase{4, 264, 95}, ViewCase{5, 248, 90},
                                           ViewCase{6, 248, 90}, ViewCase{-3, 248, 90}, ViewCase{99, 248, 90}));

TEST_F(InitDeviceTest, SetupViewSetsWorldViewProjectionFromTheClientRectangle) {
    // 1280 / 1024 gives the aspect 1.25 by which the x scale is divided below: about 2.414 for y
    // and 1.931 for x.
    Script().clientRect = RECT{0, 0, 1280, 1024};
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    Script().calls.clear();
    ASSERT_EQ(e.SetupView(4), S_OK);
    EXPECT_EQ(Script().calls[0], "SetTransform 256");
    const D3DMATRIX& world = Script().transforms.at(D3DTS_WORLD);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(world.m[r][c], r == c ? 1.0f : 0.0f);
    const D3DMATRIX& projection = Script().transforms.at(D3DTS_PROJECTION);
    const float yScale = 1.0f / std::tan(0.7853982f / 2);
    EXPECT_FLOAT_EQ(projection.m[1][1], yScale);
    EXPECT_FLOAT_EQ(projection.m[0][0], yScale / 1.25f);
    // With near plane 10 and far plane 1000, a point at z = -10 gets depth 0 and one at z = -1000
    // gets depth 1. The -1 in m[2][3] makes w the positive distance in front of the camera.
    EXPECT_FLOAT_EQ(projection.m[2][2], 1000.0f / (10.0f - 1000.0f));
    EXPECT_FLOAT_EQ(projection.m[2][3], -1.0f);
    EXPECT_FLOAT_EQ(projection.m[3][2], 10.0f * 1000.0f / (10.0f - 1000.0f));
}

TEST_F(InitDeviceTest, SetupViewStopsAtTheFirstFailingTransform) {
    Script().transformResults[D3DTS_VIEW] = D3DERR_INVALIDCALL;
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    Script().calls.clear();
    EXPECT_EQ(e.SetupView(0), D3DERR_INVALIDCALL);
    // World was set before the failing view, and projection, transform 3, is not attempted after
    // it. The view's error code is what the caller gets.
    EXPECT_EQ(std::count(Script().calls.begin(), Script().calls.end(), "SetTransform 3"), 0);
    EXPECT_EQ(Script().transforms.count(D3DTS_WORLD), 1u);
    EXPECT_EQ(e.LayerAt(25).startX, 85.0f);  // set before the view
}

TEST_F(InitDeviceTest, ZeroHeightClientGivesAProjectionWithoutCrashing) {
    Script().clientRect = RECT{0, 0, 800, 0};
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.SetupView(5), S_OK);
    // An infinite aspect squeezes x to nothing: nothing is drawn, nothing fails.
    EXPECT_EQ(Script().transforms.at(D3DTS_PROJECTION).m[0][0], 0.0f);
    // With the rectangle unknown the x scale is not a number, rather than the 0 that a height of
    // zero gives; SetupView reports success in both cases.
    Script().clientRectKnown = FALSE;
    EXPECT_EQ(e.SetupView(5), S_OK);
    EXPECT_TRUE(std::isnan(Script().transforms.at(D3DTS_PROJECTION).m[0][0]));
}

}  // namespace

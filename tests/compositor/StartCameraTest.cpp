// The scene engine's camera: made with the device, started after it, stopped and
// destroyed in the engine's order.
#include "capture/CameraCapture.h"
#include "capture/TextureRenderer.h"
#include "platform/fake/FakeCaptureSystem.h"
#include "tests/compositor/CompositorFixture.h"

namespace {

class StartCameraTest : public CompositorFixture {
protected:
    // The capture system and the camera choice go into the environment here, before a test makes
    // its engine.
    void SetUp() override {
        CompositorFixture::SetUp();
        environment.capture = &capture;
        environment.camera = CameraSelection::Named("Cam");
    }
    FakeCaptureSystem capture;
};

// The empty log shows that making the capture object does not reach the capture system, so
// InitDevice succeeds with no camera listed.
TEST_F(StartCameraTest, InitDeviceMakesTheCaptureWithThreeTexturesAndTouchesNoCamera) {
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    ASSERT_NE(e.cameraCapture, nullptr);
    EXPECT_EQ(e.cameraCapture->textureCount, 3);
    EXPECT_TRUE(capture.script.log.entries.empty());
}

TEST_F(StartCameraTest, ACameraThatRunsSetsTheFlagAndPreparesTheQuadsWithTheirTextures) {
    capture.script.devices = {{"Cam"}};
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.StartCamera(), S_OK);
    EXPECT_EQ(e.cameraRunning, 1);
    for (const auto& quad : e.videoQuads) {
        EXPECT_NE(quad->vertexBuffer, nullptr);
        EXPECT_NE(quad->videoTexture, nullptr);
    }
    // A frame reaches the live texture that quad 0 draws.
    EXPECT_EQ(capture.Deliver(std::vector<uint8_t>(960 * 240, 0x33)), S_OK);
    EXPECT_EQ(e.cameraCapture->renderer->TextureFrame(0), 0);
}

// A camera chosen by name is not replaced by another one that happens to be present. The quads are
// prepared only after the camera has started, so here they get no buffers.
TEST_F(StartCameraTest, NoCameraLeavesTheFlagDownAndTheQuadsWithoutBuffers) {
    capture.script.devices = {{"Other"}};
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.StartCamera(), E_FAIL);
    EXPECT_EQ(e.cameraRunning, 0);
    for (const auto& quad : e.videoQuads) EXPECT_EQ(quad->vertexBuffer, nullptr);
}

// One allowed vertex buffer cannot serve three quads. The flag goes up before they are prepared,
// so E_FAIL from StartCamera does not mean that the camera is stopped.
TEST_F(StartCameraTest, QuadsThatCannotBePreparedFailTheStartWithTheFlagUp) {
    capture.script.devices = {{"Cam"}};
    Script().vertexBuffersAllowed = 1;
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    EXPECT_EQ(e.StartCamera(), E_FAIL);
    EXPECT_EQ(e.cameraRunning, 1);
}

TEST_F(StartCameraTest, AnEngineDestroyedWhileTheCameraRunsStopsItBeforeItsTexturesGo) {
    capture.script.devices = {{"Cam"}};
    SceneEngine& e = MakeEngine();
    ASSERT_EQ(e.InitDevice(nullptr), S_OK);
    ASSERT_EQ(e.StartCamera(), S_OK);
    const int alive = Script().texturesAlive;
    // Runs at the moment the stop is logged, the only point where the order can be seen; after the
    // reset both sides are gone.
    capture.script.log.onAdd = [this, alive](const std::string& entry) {
        if (entry == "Stop") {
            EXPECT_EQ(Script().texturesAlive, alive) << "textures gone before the stop";
        }
    };
    engine.reset();
    capture.script.log.onAdd = nullptr;
    // Also covers the case where no stop was logged, in which the hook above would have checked
    // nothing.
    EXPECT_FALSE(capture.script.running);
    EXPECT_EQ(capture.script.objectsAlive, 0);
    EXPECT_EQ(Script().texturesAlive, 0);
}

}  // namespace

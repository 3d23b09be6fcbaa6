// The camera capture of the saver on real GStreamer: the tests' own camera (a live,
// stamped test picture under a chosen name) through the capture graph into the texture
// renderer, on GStreamer's streaming thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/CameraCapture.h"
#include "capture/FrameNumberStamp.h"
#include "capture/TextureRenderer.h"
#include "platform/fake/FakeSettingsReader.h"
#include "platform/gst/GstCaptureSystem.h"
#include "tests/capture/VideoTextures.h"
#include "tests/gst/CaptureGraphRig.h"
#include "tests/gst/TestDeviceProvider.h"

namespace {

using namespace std::chrono_literals;

class CameraCaptureOnGstTest : public ::testing::Test {
protected:
    std::unique_ptr<CameraCapture> MakeCapture(const std::string& name) {
        CameraCaptureEnvironment environment;
        environment.system = &system;
        environment.settings = &settings;
        environment.camera = CameraSelection::Named(name);
        environment.textures = video.Host();
        environment.report = [this](const std::string& line) { reports.push_back(line); };
        return std::make_unique<CameraCapture>(3, std::move(environment));
    }
    // The frame number stamped into texture k, read as the texture holds it (rows
    // bottom-up, 32-bit texels).
    int32_t StampIn(int k) {
        D3DLOCKED_RECT locked;
        if (!video.textures[k] || FAILED(video.textures[k]->LockRect(0, &locked, nullptr))) return -2;
        const int32_t n = FrameNumberStamp::Read(static_cast<const uint8_t*>(locked.pBits), 320, 240, locked.Pitch, 4,
                                                 FrameNumberStamp::Rows::BottomUp);
        video.textures[k]->UnlockRect(0);
        return n;
    }

    GstCaptureSystem system{TestDeviceOptions()};
    FakeSettingsReader settings;
    VideoTextures video;
    std::vector<std::string> reports;
};

TEST_F(CameraCaptureOnGstTest, TheReplaysHoldTheFramesFortyFiveAndNinetyBehindTheLiveOne) {
    TestDevices::Use({{"Integrated Webcam"}, {"Test Desk Cam"}});
    auto capture = MakeCapture("Test Desk Cam");
    ASSERT_EQ(capture->StartCapture(), S_OK) << (reports.empty() ? "" : reports.back());
    ASSERT_NE(capture->renderer, nullptr);
    EXPECT_EQ(capture->renderer->videoWidth, 320);
    EXPECT_EQ(capture->renderer->videoHeight, 240);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (capture->renderer->TextureFrame(1) < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_GE(capture->renderer->TextureFrame(1), 5) << "fewer than 95 frames arrived";
    std::shared_ptr<TextureRenderer> renderer = capture->renderer;
    capture->StopCapture();

    // Stopped: nothing writes any more, and the textures keep the last frame's pictures.
    for (const auto& flag : video.busy) EXPECT_EQ(flag.load(), 0);
    const int32_t live = StampIn(0);
    ASSERT_GE(live, 95);
    EXPECT_EQ(StampIn(1), live - 90);
    EXPECT_EQ(StampIn(2), live - 45);
    // The renderer's own count agrees: no frame was lost on the way.
    EXPECT_EQ(renderer->TextureFrame(0) - renderer->TextureFrame(1), 90);
    EXPECT_EQ(renderer->TextureFrame(0) - renderer->TextureFrame(2), 45);
    const int32_t after = renderer->TextureFrame(0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(renderer->TextureFrame(0), after) << "a frame came after the stop";
}

TEST_F(CameraCaptureOnGstTest, ACameraWithoutColourVideoIsNotUsed) {
    TestDevices::Use({{"IR Cam", "video/x-raw,format=GRAY8,width=640,height=360,framerate=30/1",
                       TestDevices::Source::Plain}});
    auto capture = MakeCapture("IR Cam");
    EXPECT_EQ(capture->StartCapture(), E_FAIL);
    EXPECT_EQ(capture->renderer, nullptr);
    capture->StopCapture();
    for (auto& texture : video.textures) EXPECT_EQ(texture, nullptr);
}

TEST_F(CameraCaptureOnGstTest, ACameraThatCannotGive320By240Yuy2ItselfIsConverted) {
    TestDevices::Use({{"Wide Cam", "image/jpeg,width=1280,height=720,framerate=30/1", TestDevices::Source::Plain}});
    auto capture = MakeCapture("Wide Cam");
    ASSERT_EQ(capture->StartCapture(), S_OK);
    ASSERT_NE(capture->renderer, nullptr);
    EXPECT_EQ(capture->renderer->videoWidth, 320);
    for (auto& texture : video.textures) EXPECT_NE(texture, nullptr);
    capture->StopCapture();
}

}  // namespace

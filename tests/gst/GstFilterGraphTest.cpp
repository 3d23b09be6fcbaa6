// The capture graph on real GStreamer with test sources: connection and the type the
// renderer gets, frames on the streaming thread between Run and Stop, refusals, errors
// in the stream, and the graph's end in any state.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/gst/GstCaptureSystem.h"
#include "tests/gst/CaptureGraphRig.h"
#include "tests/gst/TestDeviceProvider.h"

namespace {

using namespace std::chrono_literals;

// The ranges include 320 x 240 at 15/1, the format the rig asks for, so size and rate are settled
// by the request and not by the device.
constexpr const char* kCameraCaps =
    "video/x-raw,format=YUY2,width=[160,1280],height=[120,720],framerate=[5/1,30/1]";

// A timeout of 0 returns at once with the state reached so far, so a change still under way is not
// waited for.
GstState StateOf(GstElement* element) {
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(element, &state, nullptr, 0);
    return state;
}

// The state of the source element the latest Connect made, null when none was made.
GstState LastSourceState() {
    // The reference taken here is the caller's to release. A source that was shut down reads
    // GST_STATE_NULL and one never made GST_STATE_VOID_PENDING, so a test that expects
    // GST_STATE_NULL also proves that a source existed.
    GstElement* source = TestDevices::TakeLastSource();
    if (!source) return GST_STATE_VOID_PENDING;
    // Read before the unref, which may drop the last reference once the graph has ended.
    const GstState state = StateOf(source);
    gst_object_unref(source);
    return state;
}

// Goes through the six lowest decimal digits, missing ones counting as 0: 80 gives 0, 8, 0, 0, 0,
// 0 and is false, 12 gives 2 first and is true at once.
bool HasAsymmetricDigit(int32_t number) {
    // 0 and 8 read the same upside down in the stamp's font.
    for (int i = 0; i < 6; ++i, number /= 10)
        if (number % 10 != 0 && number % 10 != 8) return true;
    return false;
}

// The frames stay the same for a while: nothing more reaches the renderer.
void ExpectNoMoreFrames(const TestRenderer& renderer) {
    // At 15 frames per second a stream still running would deliver about four frames in the 300
    // ms, so an unchanged count means that it ended. Entries equal to exits means that no call is
    // still inside the renderer.
    const int entries = renderer.entries.load();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(renderer.entries.load(), entries);
    EXPECT_EQ(renderer.entries.load(), renderer.exits.load());
}

// The same graph on the virtual camera of the capture system and on a device of the
// test provider whose source is the virtual camera's stamped picture.
class StreamingTest : public ::testing::TestWithParam<bool> {
protected:
    // The provider's device is set in both runs, but in virtual camera mode the system lists only
    // its own camera. A failed assertion here keeps the test body from running.
    void SetUp() override {
        TestDevices::Use({{.name = "Stamped cam", .caps = kCameraCaps}});
        GstCaptureOptions options = TestDeviceOptions();
        options.virtualCamera = GetParam();
        rig = std::make_unique<CaptureGraphRig>(options);
        ASSERT_EQ(rig->Prepare(GetParam() ? GstCaptureSystem::kVirtualCameraName : "Stamped cam"), S_OK);
    }

    std::unique_ptr<CaptureGraphRig> rig;
};

TEST_P(StreamingTest, FramesReachTheRendererUprightInOrderBetweenRunAndStop) {
    ASSERT_EQ(rig->RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    ASSERT_EQ(rig->Connect(renderer), S_OK) << rig->Graph().LastError();

    // The renderer was asked, then given, 24-bit RGB 320 x 240 with rows bottom-up.
    ASSERT_EQ(renderer->calls, (std::vector<std::string>{"Check", "Set"}));
    for (const MediaType& type : renderer->types) {
        EXPECT_EQ(type.majortype, MediaMajorType::Video);
        EXPECT_EQ(type.subtype, MediaSubtype::RGB24);
        EXPECT_EQ(type.formattype, MediaFormatType::VideoInfo);
        EXPECT_EQ(type.video.biWidth, 320);
        EXPECT_EQ(type.video.biHeight, 240);
        EXPECT_EQ(type.video.biBitCount, 24);
        EXPECT_EQ(type.video.biCompression, BI_RGB);
        // A row of 320 x 3 = 960 bytes is already a multiple of 4, so there is no padding: 960 x
        // 240 = 230400.
        EXPECT_EQ(type.video.biSizeImage, 320u * 3u * 240u);
        EXPECT_EQ(type.lSampleSize, 320u * 3u * 240u);
        EXPECT_EQ(type.video.AvgTimePerFrame, 666666);
    }
    // Connected but not running: the frames that come are not handed over.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(renderer->entries.load(), 0);

    ASSERT_EQ(rig->control->Run(), S_OK);
    // Eight numbers in a row cannot all end in 0 or 8, so at least one frame below puts the row
    // order to the test.
    ASSERT_TRUE(renderer->WaitForFrames(8));
    ASSERT_EQ(rig->control->Stop(), S_OK);
    EXPECT_EQ(renderer->entries.load(), renderer->exits.load());
    EXPECT_FALSE(rig->Graph().StreamEnded());

    const std::vector<TestRenderer::Frame> frames = renderer->Frames();
    const std::thread::id mainThread = std::this_thread::get_id();
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(frames[i].thread, mainThread);
        EXPECT_EQ(frames[i].length, 320 * 3 * 240);
        ASSERT_GE(frames[i].bottomUp, 0);
        if (i > 0) {
            // Exactly one more than the last: no frame lost, repeated or out of order.
            EXPECT_EQ(frames[i].bottomUp, frames[i - 1].bottomUp + 1);
        }
        // Read top-down the stamp is upside down, which only 0s and 8s survive.
        if (HasAsymmetricDigit(frames[i].bottomUp)) {
            EXPECT_NE(frames[i].topDown, frames[i].bottomUp);
        }
    }
    ExpectNoMoreFrames(*renderer);
}

TEST_P(StreamingTest, RunAfterStopStreamsAgain) {
    ASSERT_EQ(rig->RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    ASSERT_EQ(rig->Connect(renderer), S_OK) << rig->Graph().LastError();
    ASSERT_EQ(rig->control->Run(), S_OK);
    ASSERT_TRUE(renderer->WaitForFrames(2));
    ASSERT_EQ(rig->control->Stop(), S_OK);
    EXPECT_EQ(rig->control->Stop(), S_OK);
    // The renderer's count goes on across the stop, so waiting for before + 3 asks for three new
    // frames.
    const size_t before = renderer->FrameCount();
    ASSERT_EQ(rig->control->Run(), S_OK);
    ASSERT_TRUE(renderer->WaitForFrames(before + 3));
    EXPECT_EQ(rig->control->Stop(), S_OK);
    const std::vector<TestRenderer::Frame> frames = renderer->Frames();
    // Starts with the first frame after the restart and compares it with the last one before the
    // stop, which exists because two were awaited. Numbers may be skipped across the stop, so only
    // a rise is asked for.
    for (size_t i = before; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].length, 320 * 3 * 240);
        EXPECT_GT(frames[i].bottomUp, frames[i - 1].bottomUp);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, StreamingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "VirtualCamera" : "ProviderDevice"; });

// With no format request the connection takes size and rate from the device's caps, and only the
// pixel format changes, I420 to RGB24.
TEST(GstFilterGraphTest, WithoutAFormatRequestTheDevicesOwnFormatIsConverted) {
    TestDevices::Use({{.name = "Wide cam",
                       .caps = "video/x-raw,format=I420,width=640,height=360,framerate=30/1",
                       .source = TestDevices::Source::Plain}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Wide cam"), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    ASSERT_EQ(rig.Connect(renderer), S_OK) << rig.Graph().LastError();
    ASSERT_EQ(renderer->types.size(), 2u);
    EXPECT_EQ(renderer->types[1].subtype, MediaSubtype::RGB24);
    EXPECT_EQ(renderer->types[1].video.biWidth, 640);
    EXPECT_EQ(renderer->types[1].video.biHeight, 360);
    EXPECT_EQ(renderer->types[1].video.AvgTimePerFrame, 333333);
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_TRUE(renderer->WaitForFrames(2));
    EXPECT_EQ(renderer->Frames()[0].length, 640 * 3 * 360);
}

TEST(GstFilterGraphTest, ARefusedTypeFailsTheConnectionAndLeavesNothingPlaying) {
    struct Case {
        HRESULT check;
        HRESULT set;
        HRESULT expected;
        std::vector<std::string> calls;
    };
    // An error from the set is passed on as it is. S_FALSE from the check is a success code by its
    // sign but still means no, so it becomes VFW_E_TYPE_NOT_ACCEPTED; after a refused check the
    // set is not called.
    const Case cases[] = {
        {S_OK, E_OUTOFMEMORY, E_OUTOFMEMORY, {"Check", "Set"}},
        {VFW_E_TYPE_NOT_ACCEPTED, S_OK, VFW_E_TYPE_NOT_ACCEPTED, {"Check"}},
        {S_FALSE, S_OK, VFW_E_TYPE_NOT_ACCEPTED, {"Check"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TestDevices::Use({{.name = "Cam", .caps = kCameraCaps}});
        CaptureGraphRig rig;
        ASSERT_EQ(rig.Prepare("Cam"), S_OK);
        ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
        auto renderer = std::make_shared<TestRenderer>(TestRenderer::Behaviour{.checkResult = c.check, .setResult = c.set});
        EXPECT_EQ(rig.Connect(renderer), c.expected);
        EXPECT_EQ(renderer->calls, c.calls);
        EXPECT_EQ(LastSourceState(), GST_STATE_NULL);
        // The control exists although the connection failed: Run is refused, while Stop has
        // nothing to do and succeeds.
        EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
        EXPECT_EQ(rig.control->Stop(), S_OK);
        ExpectNoMoreFrames(*renderer);
        EXPECT_EQ(renderer->entries.load(), 0);
    }
}

TEST(GstFilterGraphTest, RunBeforeAConnectionIsTheWrongState) {
    TestDevices::Use({{.name = "Cam", .caps = kCameraCaps}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Cam"), S_OK);
    std::unique_ptr<MediaControl> control;
    ASSERT_EQ(rig.graph->QueryMediaControl(&control), S_OK);
    EXPECT_EQ(control->Run(), VFW_E_WRONG_STATE);
    EXPECT_EQ(control->Stop(), S_OK);
}

TEST(GstFilterGraphTest, ACameraThatGivesNoFrameFailsTheConnectionInTime) {
    TestDevices::Use({{.name = "Mute cam",
                       .caps = "video/x-raw,format=YUY2,width=320,height=240,framerate=15/1",
                       .source = TestDevices::Source::Silent}});
    GstCaptureOptions options = TestDeviceOptions();
    options.connectTimeout = 300ms;
    // Declared before the rig, so it is destroyed after it: the report callback holds a reference
    // to this vector.
    std::vector<std::string> reports;
    options.report = [&reports](const std::string& line) { reports.push_back(line); };
    CaptureGraphRig rig(options);
    ASSERT_EQ(rig.Prepare("Mute cam"), S_OK);
    ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    EXPECT_EQ(rig.Connect(renderer), VFW_E_CANNOT_CONNECT);
    // Without a frame the renderer is not even asked about a type.
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_EQ(LastSourceState(), GST_STATE_NULL);
    EXPECT_FALSE(rig.Graph().LastError().empty());
    EXPECT_EQ(reports, (std::vector<std::string>{"the camera gave no frame in time"}));
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
}

TEST(GstFilterGraphTest, ACameraThatCannotGiveTheRequestFailsTheConnectionWithItsError) {
    // The device claims sizes its source does not give: negotiation fails.
    TestDevices::Use({{.name = "Liar cam",
                       .caps = kCameraCaps,
                       .source = TestDevices::Source::Plain,
                       .givenCaps = "video/x-raw,format=YUY2,width=640,height=480,framerate=15/1"}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Liar cam"), S_OK);
    // Accepted, because the request is judged by the caps the device claims; the mismatch with the
    // 640 x 480 source shows only when the stream starts in Connect.
    ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    EXPECT_EQ(rig.Connect(renderer), VFW_E_CANNOT_CONNECT);
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_FALSE(rig.Graph().LastError().empty());
    EXPECT_NE(LastSourceState(), GST_STATE_PLAYING);
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
}

TEST(GstFilterGraphTest, StopReturnsWithNoFrameInFlightAndNoneAfter) {
    TestDevices::Use({{.name = "Cam", .caps = kCameraCaps}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Cam"), S_OK);
    ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>(TestRenderer::Behaviour{.renderTime = 20ms});
    ASSERT_EQ(rig.Connect(renderer), S_OK) << rig.Graph().LastError();
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_TRUE(renderer->WaitForFrames(3));
    // Stop while a frame is being drawn, most likely.
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    // Ends as soon as entries is ahead of exits, for example 4 against 3, which means that a frame
    // is inside the renderer. The limit of 5 seconds keeps the test from hanging; Stop is then
    // tried without such a frame.
    while (renderer->entries.load() == renderer->exits.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    // Must wait for that call to return: if it came back early, the counts below could still be 4
    // and 3.
    ASSERT_EQ(rig.control->Stop(), S_OK);
    EXPECT_EQ(renderer->entries.load(), renderer->exits.load());
    ExpectNoMoreFrames(*renderer);
}

// However far the graph got, its end leaves nothing playing and nothing calling the
// renderer, and the media control that may outlive it can no longer run.
TEST(GstFilterGraphTest, TheGraphsEndInAnyStateIsClean) {
    enum class Reached { Prepared, ConnectFailed, Connected, Running, RunningWithControlKept };
    for (Reached reached : {Reached::Prepared, Reached::ConnectFailed, Reached::Connected, Reached::Running,
                            Reached::RunningWithControlKept}) {
        SCOPED_TRACE(static_cast<int>(reached));
        TestDevices::Use({{.name = "Cam", .caps = kCameraCaps}});
        auto rig = std::make_unique<CaptureGraphRig>();
        ASSERT_EQ(rig->Prepare("Cam"), S_OK);
        ASSERT_EQ(rig->RequestCaptureFormat(), S_OK);
        // The refusal comes from the set and not from the check, so the source has already been
        // made by then.
        auto renderer = std::make_shared<TestRenderer>(TestRenderer::Behaviour{
            .setResult = reached == Reached::ConnectFailed ? E_FAIL : S_OK, .renderTime = 10ms});
        if (reached != Reached::Prepared) {
            EXPECT_EQ(rig->Connect(renderer), reached == Reached::ConnectFailed ? E_FAIL : S_OK);
        }
        if (reached == Reached::Running || reached == Reached::RunningWithControlKept) {
            ASSERT_EQ(rig->control->Run(), S_OK);
            ASSERT_TRUE(renderer->WaitForFrames(2));
        }
        std::unique_ptr<MediaControl> kept;
        // Moved out before the reset, or it would be destroyed together with the rig.
        if (reached == Reached::RunningWithControlKept) kept = std::move(rig->control);
        rig.reset();  // no Stop
        // In the Prepared case Connect was not called and so no source was made; in the others one
        // was, and it must be shut down.
        EXPECT_EQ(LastSourceState(), reached == Reached::Prepared ? GST_STATE_VOID_PENDING : GST_STATE_NULL);
        ExpectNoMoreFrames(*renderer);
        if (kept) {
            // The control must notice that its graph is gone instead of reaching into it; Stop
            // still succeeds, as nothing is left to stop.
            EXPECT_EQ(kept->Run(), VFW_E_WRONG_STATE);
            EXPECT_EQ(kept->Stop(), S_OK);
        }
        // The graph let the renderer go.
        EXPECT_EQ(renderer.use_count(), 1);
    }
}

// Breaks a running stream in two ways, by an error message and by a plain end after 12 frames.
// Both must set StreamEnded, but only the error may leave a text in LastError.
TEST(GstFilterGraphTest, AStreamThatBreaksOffIsReportedAndStopsCleanly) {
    enum class Break { ErrorPosted, StreamEnds };
    for (Break how : {Break::ErrorPosted, Break::StreamEnds}) {
        SCOPED_TRACE(static_cast<int>(how));
        TestDevices::Use({{.name = "Cam",
                           .caps = "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1",
                           .source = TestDevices::Source::Plain,
                           .frames = how == Break::StreamEnds ? 12 : -1}});
        // Errors are told on the thread that posts them.
        std::mutex reportsMutex;
        // Declared before the rig, like its mutex, so both outlive the graph whose callback refers
        // to them.
        std::string reported;
        GstCaptureOptions options = TestDeviceOptions();
        options.report = [&](const std::string& line) {
            std::lock_guard hold(reportsMutex);
            reported += line;
        };
        CaptureGraphRig rig(options);
        ASSERT_EQ(rig.Prepare("Cam"), S_OK);
        auto renderer = std::make_shared<TestRenderer>();
        ASSERT_EQ(rig.Connect(renderer), S_OK) << rig.Graph().LastError();
        ASSERT_EQ(rig.control->Run(), S_OK);
        ASSERT_TRUE(renderer->WaitForFrames(2));
        if (how == Break::ErrorPosted) {
            // As a camera unplugged while streaming reports it.
            GstElement* source = TestDevices::TakeLastSource();
            ASSERT_NE(source, nullptr);
            // The message gets its own copy of the error, so this one is freed here; posting hands
            // the message over, and the source reference taken above is given back last.
            GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "camera gone");
            gst_element_post_message(source, gst_message_new_error(GST_OBJECT(source), error, "unplugged"));
            g_error_free(error);
            gst_object_unref(source);
        }
        // Polls for at most 250 x 20 ms = 5 s. The plain end needs some of it, as 12 frames at 30
        // per second take 0.4 s.
        for (int i = 0; i < 250 && !rig.Graph().StreamEnded(); ++i) std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(rig.Graph().StreamEnded());
        if (how == Break::ErrorPosted) {
            EXPECT_NE(rig.Graph().LastError().find("camera gone"), std::string::npos) << rig.Graph().LastError();
            EXPECT_NE(rig.Graph().LastError().find("unplugged"), std::string::npos);
            std::lock_guard hold(reportsMutex);
            EXPECT_NE(reported.find("camera gone"), std::string::npos) << reported;
        } else {
            EXPECT_EQ(rig.Graph().LastError(), "");
            // Every frame the source gave before its end, none lost.
            EXPECT_TRUE(renderer->WaitForFrames(12 - 1));
        }
        EXPECT_EQ(rig.control->Stop(), S_OK);
        EXPECT_EQ(renderer->entries.load(), renderer->exits.load());
        EXPECT_EQ(LastSourceState(), GST_STATE_NULL);
    }
}

}  // namespace

// Cameras that cannot give 320 x 240 at 15 frames per second themselves: which
// of their modes is asked for, what converts it, and that what comes out is the
// capture's picture.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/gst/CameraModeChoice.h"
#include "platform/gst/CameraModes.h"
#include "platform/gst/GstCaptureFilter.h"
#include "platform/gst/GstConversionChain.h"
#include "platform/gst/GstInit.h"
#include "tests/gst/CaptureGraphRig.h"

namespace {

using namespace std::chrono_literals;

MediaType CaptureRequest() {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::YUY2;
    type.formattype = MediaFormatType::VideoInfo;
    type.video.biWidth = 320;
    type.video.biHeight = 240;
    type.video.biBitCount = 16;
    type.video.biCompression = kFourCCYUY2;
    type.video.AvgTimePerFrame = 666666;
    return type;
}

std::string Rates(const char* list) { return std::string(",framerate={") + list + "}"; }

// Every YUYV size of a popular 720p USB webcam, each at 30, 25, 20, 15, 10 and
// 5 fps.
std::string AllRatesAtEverySize() {
    const char* sizes[] = {"640,480", "160,120",  "176,144",  "320,176",  "320,240", "352,288", "432,240",
                           "544,288", "640,360",  "752,416",  "800,448",  "800,600", "864,480", "960,544",
                           "960,720", "1024,576", "1184,656", "1280,720", "1280,960"};
    std::string caps;
    for (const char* size : sizes) {
        const std::string s = size;
        const std::string w = s.substr(0, s.find(','));
        const std::string h = s.substr(s.find(',') + 1);
        if (!caps.empty()) caps += ";";
        caps += "video/x-raw,format=YUY2,width=" + w + ",height=" + h + Rates("30/1,25/1,20/1,15/1,10/1,5/1");
    }
    return caps;
}

struct CameraCase {
    const char* name;
    std::string caps;
    const char* mode;  // "" : not usable
    const char* steps;
    const char* reason;
};

// Mode lists as real cameras publish them.
const std::vector<CameraCase>& Cameras() {
    static const std::vector<CameraCase> cases = {
        {"AllRatesAtEverySize", AllRatesAtEverySize(), "320x240 YUY2 15/1", "exact", ""},
        {"Raw30PlusJpeg",
         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
         "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1;"
         "image/jpeg,width=640,height=480,framerate=30/1;image/"
         "jpeg,width=320,height=240,framerate=30/1",
         "320x240 YUY2 30/1", "rate", ""},
        {"JpegFastRawSlow",
         "image/jpeg,width=640,height=480,framerate=30/1;image/"
         "jpeg,width=1280,height=720,framerate=30/1;"
         "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1",
         "640x480 MJPG 30/1", "jpegdec, scale, rate", ""},
        {"Only25", "video/x-raw,format=YUY2,width=640,height=480,framerate=25/1", "640x480 YUY2 25/1", "scale, rate",
         ""},
        {"Wide720pOnly", "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1", "1280x720 YUY2 30/1",
         "crop 960x720, scale, rate", ""},
        {"WideJpegOnly", "image/jpeg,width=1280,height=720,framerate=30/1", "1280x720 MJPG 30/1",
         "jpegdec, crop 960x720, scale, rate", ""},
        {"Infrared", "video/x-raw,format=GRAY8,width=640,height=360,framerate={15/1,30/1}", "", "", "infrared"},
        {"BayerOnly", "video/x-bayer,format=grbg,width=1920,height=1080,framerate=30/1", "", "", "raw Bayer only"},
        {"DepthOnly", "video/x-raw,format=GRAY16_LE,width=640,height=480,framerate=30/1", "", "", "depth only"},
        {"CompressedOnly", "video/x-h264,width=1280,height=720,framerate=30/1", "", "", "no colour video format"},
        // Too slow at every size: the fastest mode, its frames repeated.
        {"SlowOnly",
         "video/x-raw,format=YUY2,width=1280,height=720,framerate={10/1,5/1};"
         "video/x-raw,format=YUY2,width=640,height=480,framerate=5/1",
         "1280x720 YUY2 10/1", "crop 960x720, scale, rate", ""},
        // Too small: the largest mode, scaled up.
        {"TinyOnly",
         "video/x-raw,format=YUY2,width=160,height=120,framerate=30/1;"
         "video/x-raw,format=YUY2,width=176,height=144,framerate=30/1",
         "176x144 YUY2 30/1", "crop 176x132, scale, rate", ""},
        // A rate range that holds 15: asked for at 15.
        {"RateRange", "video/x-raw,format=YUY2,width=640,height=480,framerate=[5/1,30/1]", "640x480 YUY2 15/1", "scale",
         ""},
        // Another pixel format at the right size and rate: only the converter.
        {"Nv12", "video/x-raw,format=NV12,width=320,height=240,framerate=15/1", "320x240 NV12 15/1", "convert", ""},
        // 4:3 is preferred to a smaller picture of another shape.
        {"FourThirdsFirst",
         "video/x-raw,format=YUY2,width=424,height=240,framerate=30/1;"
         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
         "640x480 YUY2 30/1", "scale, rate", ""},
        // Infrared and colour on one node: the colour modes.
        {"GreyAndColour",
         "video/x-raw,format=GRAY8,width=320,height=240,framerate=15/1;"
         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
         "640x480 YUY2 30/1", "scale, rate", ""},
    };
    return cases;
}

class CameraModeTest : public ::testing::TestWithParam<CameraCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGstInitialized()); }
};

TEST_P(CameraModeTest, TheModeAskedForAndItsConversion) {
    const CameraCase& c = GetParam();
    GstCaps* caps = gst_caps_from_string(c.caps.c_str());
    ASSERT_NE(caps, nullptr);
    const CapturePlan plan = PlanCapture(caps, CaptureRequest());
    gst_caps_unref(caps);
    if (std::string(c.mode).empty()) {
        EXPECT_FALSE(plan.conversion.has_value());
        EXPECT_EQ(plan.reason, c.reason);
        return;
    }
    ASSERT_TRUE(plan.conversion.has_value()) << plan.reason;
    EXPECT_EQ(plan.conversion->Describe(), std::string(c.mode) + " -> 320x240 15/1 (" + c.steps + ")");
}

// The stream configuration asks for the same and accepts the request exactly
// when the camera is usable; the format reported afterwards is the request.
TEST_P(CameraModeTest, SetFormatAsksForTheChosenMode) {
    const CameraCase& c = GetParam();
    TestDevices::Use({{.name = "Cam", .caps = c.caps}});
    GstCaptureOptions options = TestDeviceOptions();
    std::vector<std::string> reports;
    options.report = [&reports](const std::string& line) { reports.push_back(line); };
    CaptureGraphRig rig(options);
    ASSERT_EQ(rig.Prepare("Cam"), S_OK);
    const bool usable = !std::string(c.mode).empty();
    EXPECT_EQ(rig.RequestCaptureFormat(), usable ? S_OK : E_FAIL);
    auto* filter = dynamic_cast<GstCaptureFilter*>(rig.filter.get());
    ASSERT_NE(filter, nullptr);
    if (!usable) {
        EXPECT_EQ(filter->RequestedCaps(), nullptr);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], std::string("not usable: ") + c.reason);
        return;
    }
    const bool exact = std::string(c.steps) == "exact";
    EXPECT_EQ(filter->Conversion() == nullptr, exact);
    EXPECT_EQ(reports.size(), exact ? 0u : 1u);
    MediaType type;
    ASSERT_EQ(rig.config->GetFormat(&type), S_OK);
    EXPECT_EQ(type.subtype, MediaSubtype::YUY2);
    EXPECT_EQ(type.video.biWidth, 320);
    EXPECT_EQ(type.video.biHeight, 240);
    EXPECT_EQ(type.video.AvgTimePerFrame, 666666);
}

INSTANTIATE_TEST_SUITE_P(RealCameras, CameraModeTest, ::testing::ValuesIn(Cameras()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraModeChoiceTest, EachRuleDecidesOnlyAmongWhatTheEarlierLeftEqual) {
    const CaptureTarget t;
    struct Case {
        const char* name;
        std::vector<CameraMode> modes;
        CameraMode chosen;
    };
    const Case cases[] = {
        // (a) before (b): a fast JPEG mode beats a slow raw one.
        {"RateBeforeRaw", {{"YUY2", 320, 240, 10, 1}, {"MJPG", 320, 240, 30, 1}}, {"MJPG", 320, 240, 30, 1}},
        // (b) before (c): a small raw mode beats a large JPEG one.
        {"RawBeforeSize", {{"MJPG", 640, 480, 30, 1}, {"YUY2", 160, 120, 30, 1}}, {"YUY2", 160, 120, 30, 1}},
        // (c) before (d): large enough but wide beats 4:3 too small.
        {"SizeBeforeShape", {{"YUY2", 160, 120, 30, 1}, {"YUY2", 640, 360, 30, 1}}, {"YUY2", 640, 360, 30, 1}},
        // (d) before (e): 4:3 beats a smaller wide picture.
        {"ShapeBeforeArea", {{"YUY2", 424, 240, 30, 1}, {"YUY2", 640, 480, 30, 1}}, {"YUY2", 640, 480, 30, 1}},
        // (e) before (f): the smaller picture beats the lower rate.
        {"AreaBeforeRate", {{"YUY2", 640, 480, 15, 1}, {"YUY2", 320, 240, 30, 1}}, {"YUY2", 320, 240, 30, 1}},
        // (f): the lowest rate that is fast enough.
        {"LowestFastRate",
         {{"YUY2", 640, 480, 30, 1}, {"YUY2", 640, 480, 20, 1}, {"YUY2", 640, 480, 10, 1}},
         {"YUY2", 640, 480, 20, 1}},
        // 30000/1001 is fast enough; 15000/1001 is not.
        {"NtscRates",
         {{"YUY2", 640, 480, 15000, 1001}, {"YUY2", 640, 480, 30000, 1001}},
         {"YUY2", 640, 480, 30000, 1001}},
        // Equal on every rule: the first listed.
        {"FirstOfEquals", {{"NV12", 640, 480, 30, 1}, {"YUY2", 640, 480, 30, 1}}, {"NV12", 640, 480, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CaptureConversion> chosen = ChooseConversion(c.modes, t);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->mode, c.chosen);
    }
    EXPECT_FALSE(ChooseConversion({}, t).has_value());
    EXPECT_FALSE(ChooseConversion({{"YUY2", 0, 240, 30, 1}, {"YUY2", 320, 240, 0, 1}}, t).has_value());
}

// ---- What the conversion gives, in stream time ----

struct Stream {
    int frames = 0;  // buffers with a timestamp in the window
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // the last frame, 24-bit BGR, rows top-down
    int stride = 0;
};

// Plays the device's source through the conversion of its chosen mode, a colour
// converter to BGR and an application sink, until a buffer stamped `until` or
// later comes, counting the buffers stamped within [from, until).
Stream Play(const CameraCase& c, GstClockTime from, GstClockTime until) {
    Stream out;
    TestDevices::Spec spec{.name = "Cam", .caps = c.caps, .source = TestDevices::Source::Plain};
    if (std::string(c.name).find("Edges") != std::string::npos) spec.source = TestDevices::Source::Edges;
    TestDevices::Use({spec});
    CaptureGraphRig rig;
    EXPECT_EQ(rig.Prepare("Cam"), S_OK);
    EXPECT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto* filter = dynamic_cast<GstCaptureFilter*>(rig.filter.get());
    if (!filter || !filter->Conversion()) {
        ADD_FAILURE() << "no conversion";
        return out;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    std::vector<GstElement*> chain{filter->CreateSource()};
    for (GstElement* e : GstConversionChain::Make(*filter->Conversion())) chain.push_back(e);
    chain.push_back(gst_element_factory_make("videoconvert", nullptr));
    GstElement* bgr = gst_element_factory_make("capsfilter", nullptr);
    gst_util_set_object_arg(G_OBJECT(bgr), "caps", "video/x-raw,format=BGR");
    chain.push_back(bgr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    chain.push_back(sink);
    for (GstElement* e : chain) gst_bin_add(GST_BIN(pipeline), e);
    for (size_t i = 0; i + 1 < chain.size(); ++i) EXPECT_TRUE(gst_element_link(chain[i], chain[i + 1]));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Generous: a busy machine may take far longer than the stream time.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GST_SECOND);
        if (!sample) {
            if (gst_app_sink_is_eos(GST_APP_SINK(sink))) break;
            continue;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(s, "width", &out.width);
        gst_structure_get_int(s, "height", &out.height);
        const bool done = GST_CLOCK_TIME_IS_VALID(pts) && pts >= until;
        if (GST_CLOCK_TIME_IS_VALID(pts) && pts >= from && pts < until) ++out.frames;
        if (done) {
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                out.bgr.assign(map.data, map.data + map.size);
                out.stride = out.height > 0 ? static_cast<int>(map.size) / out.height : 0;
                gst_buffer_unmap(buffer, &map);
            }
        }
        gst_sample_unref(sample);
        if (done) break;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return out;
}

class ConvertedStreamTest : public ::testing::TestWithParam<CameraCase> {};

TEST_P(ConvertedStreamTest, GivesThePictureAtFifteenFramesASecondOfStreamTime) {
    const Stream stream = Play(GetParam(), GST_SECOND, 3 * GST_SECOND);
    EXPECT_EQ(stream.width, 320);
    EXPECT_EQ(stream.height, 240);
    // Two seconds of stream time at 15 frames per second, give or take one a
    // second.
    EXPECT_GE(stream.frames, 28);
    EXPECT_LE(stream.frames, 32);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertedStreamTest,
    ::testing::Values(
        CameraCase{"Jpeg720pAt30", "image/jpeg,width=1280,height=720,framerate=30/1", "", "", ""},
        CameraCase{"Raw640At25", "video/x-raw,format=YUY2,width=640,height=480,framerate=25/1", "", "", ""},
        CameraCase{"Raw1280At10", "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1", "", "", ""},
        CameraCase{"Jpeg320At30", "image/jpeg,width=320,height=240,framerate=30/1", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A wide picture loses its edges to the crop and is not stretched: a 16:9
// source whose outer eighths are red shows no red once it is 4:3.
TEST(ConvertedPictureTest, AWidePictureIsCroppedAboutItsCentreNotStretched) {
    for (const char* caps : {"video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1",
                             "image/jpeg,width=1280,height=720,framerate=30/1"}) {
        SCOPED_TRACE(caps);
        const Stream stream = Play({"Edges", caps, "", "", ""}, 0, GST_SECOND / 2);
        ASSERT_EQ(stream.width, 320);
        ASSERT_EQ(stream.height, 240);
        ASSERT_GE(stream.bgr.size(), static_cast<size_t>(stream.stride) * 240);
        for (int x : {3, 40, 160, 280, 316}) {
            for (int y : {10, 120, 230}) {
                const uint8_t* p = &stream.bgr[static_cast<size_t>(y) * stream.stride + static_cast<size_t>(x) * 3];
                SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
                EXPECT_GT(p[1], 150);  // green
                EXPECT_LT(p[2], 100);  // not red
            }
        }
    }
}

}  // namespace

// The camera's format: what the stream configuration reports from the device's caps,
// and which requests it accepts.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/gst/GstInit.h"
#include "platform/gst/MediaTypeCaps.h"
#include "tests/gst/CaptureGraphRig.h"

namespace {

// A complete YUY2 request for the tests to alter field by field. The image and sample sizes are
// left at their defaults.
MediaType CaptureRequest(int width, int height, int64_t timePerFrame) {
    MediaType type;
    type.majortype = MediaMajorType::Video;
    type.subtype = MediaSubtype::YUY2;
    type.formattype = MediaFormatType::VideoInfo;
    type.video.biWidth = width;
    type.video.biHeight = height;
    type.video.biBitCount = 16;
    type.video.biCompression = kFourCCYUY2;
    type.video.AvgTimePerFrame = timePerFrame;
    return type;
}

// GetFormat picks a raw format even when JPEG is listed before it, and JPEG when nothing else is
// offered. A format without a subtype of its own is given as Unknown, with the FourCC telling
// which it is.
TEST(GstStreamConfigTest, GetFormatDescribesTheFirstRawFormatOffered) {
    struct Case {
        const char* caps;
        MediaSubtype subtype;
        int32_t width, height;
        uint16_t bitCount;
        uint32_t compression;
        // Bytes of one picture: YUY2 takes 2 per pixel, so 640 x 480 gives 614400; NV12 takes 12
        // bits, so 320 x 240 gives 115200; a BGR row of 322 x 3 = 966 is padded to 968, times 10
        // rows 9680. JPEG is counted as 24-bit, 640 x 480 x 3 = 921600.
        uint32_t sizeImage;
        // In 100 ns units, cut and not rounded: 15/1 gives 666666 and 15/2 gives 1333333.
        int64_t timePerFrame;
    };
    const Case cases[] = {
        {"video/x-raw,format=YUY2,width=640,height=480,framerate=30/1", MediaSubtype::YUY2, 640, 480, 16, kFourCCYUY2,
         614400, 333333},
        {"image/jpeg,width=1280,height=720,framerate=30/1; video/x-raw,format=YUY2,width=320,height=240,framerate=15/1",
         MediaSubtype::YUY2, 320, 240, 16, kFourCCYUY2, 153600, 666666},
        // Lists and ranges are fixed to one value: the first of a list.
        {"video/x-raw,format={YUY2,NV12},width=352,height=288,framerate={25/1,5/1}", MediaSubtype::YUY2, 352, 288, 16,
         kFourCCYUY2, 202752, 400000},
        // RGB from a camera comes top-down; rows are padded to 4 bytes.
        {"video/x-raw,format=BGR,width=322,height=10,framerate=10/1", MediaSubtype::RGB24, 322, -10, 24, BI_RGB, 9680,
         1000000},
        {"video/x-raw,format=NV12,width=320,height=240,framerate=15/1", MediaSubtype::Unknown, 320, 240, 12,
         MakeFourCC('N', 'V', '1', '2'), 115200, 666666},
        {"image/jpeg,width=640,height=480,framerate=15/2", MediaSubtype::Unknown, 640, 480, 24,
         MakeFourCC('M', 'J', 'P', 'G'), 921600, 1333333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        TestDevices::Use({{.name = "Cam", .caps = c.caps}});
        CaptureGraphRig rig;
        ASSERT_EQ(rig.Prepare("Cam"), S_OK);
        MediaType type;
        ASSERT_EQ(rig.config->GetFormat(&type), S_OK);
        EXPECT_EQ(type.majortype, MediaMajorType::Video);
        EXPECT_EQ(type.formattype, MediaFormatType::VideoInfo);
        EXPECT_EQ(type.subtype, c.subtype);
        EXPECT_EQ(type.video.biWidth, c.width);
        EXPECT_EQ(type.video.biHeight, c.height);
        EXPECT_EQ(type.video.biBitCount, c.bitCount);
        EXPECT_EQ(type.video.biCompression, c.compression);
        EXPECT_EQ(type.video.biSizeImage, c.sizeImage);
        EXPECT_EQ(type.lSampleSize, c.sizeImage);
        EXPECT_EQ(type.video.AvgTimePerFrame, c.timePerFrame);
    }
}

TEST(GstStreamConfigTest, ADeviceWithoutCapsGivesAVideoTypeWithoutPicture) {
    TestDevices::Use({{.name = "Cam"}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Cam"), S_OK);
    MediaType type;
    // A value that GetFormat has to overwrite: the 0 expected below shows that it clears the type
    // even when there is no picture to describe.
    type.video.biWidth = 99;
    ASSERT_EQ(rig.config->GetFormat(&type), S_OK);
    EXPECT_EQ(type.majortype, MediaMajorType::Video);
    EXPECT_EQ(type.formattype, MediaFormatType::VideoInfo);
    EXPECT_EQ(type.subtype, MediaSubtype::Unknown);
    EXPECT_EQ(type.video.biWidth, 0);
}

// The device need not give the very format asked for, as the graph converts size, pixel format and
// rate. Among these cases a request fails only where the caps hold no colour picture, grey or
// Bayer video; a device that reports no caps is not refused.
TEST(GstStreamConfigTest, SetFormatAcceptsWhatTheDeviceCanGive) {
    struct Case {
        const char* caps;  // "" : the device reports none
        HRESULT expected;
    };
    const Case cases[] = {
        {"video/x-raw,format=YUY2,width=320,height=240,framerate=15/1", S_OK},
        {"video/x-raw,format=YUY2,width=[160,1280],height=[120,720],framerate=[5/1,30/1]", S_OK},
        {"image/jpeg,width=320,height=240; video/x-raw,format={NV12,YUY2},width={640,320},height={480,240},"
         "framerate={30/1,15/1}",
         S_OK},
        {"", S_OK},
        // Colour video of another size, format or rate: converted in the graph.
        {"video/x-raw,format=YUY2,width=640,height=480,framerate=15/1", S_OK},
        {"video/x-raw,format=RGB,width=320,height=240,framerate=15/1", S_OK},
        {"video/x-raw,format=YUY2,width=320,height=240,framerate=30/1", S_OK},
        {"image/jpeg,width=320,height=240,framerate=15/1", S_OK},
        // No colour picture at all.
        {"video/x-raw,format=GRAY8,width=320,height=240,framerate=15/1", E_FAIL},
        {"video/x-bayer,format=rggb,width=320,height=240,framerate=15/1", E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        TestDevices::Use({{.name = "Cam", .caps = c.caps}});
        CaptureGraphRig rig;
        ASSERT_EQ(rig.Prepare("Cam"), S_OK);
        EXPECT_EQ(rig.RequestCaptureFormat(), c.expected);
        // An accepted request is the format reported from then on.
        MediaType type;
        ASSERT_EQ(rig.config->GetFormat(&type), S_OK);
        if (c.expected == S_OK) {
            EXPECT_EQ(type.subtype, MediaSubtype::YUY2);
            EXPECT_EQ(type.video.biWidth, 320);
            EXPECT_EQ(type.video.biHeight, 240);
            EXPECT_EQ(type.video.AvgTimePerFrame, 666666);
        }
    }
}

TEST(GstStreamConfigTest, SetFormatRefusesTypesWithoutARawPicture) {
    // No caps, with which the test above has a sound request accepted, so the refusals below come
    // from the type alone.
    TestDevices::Use({{.name = "Cam"}});
    CaptureGraphRig rig;
    ASSERT_EQ(rig.Prepare("Cam"), S_OK);
    MediaType noSize = CaptureRequest(0, 240, 666666);
    MediaType audio = CaptureRequest(320, 240, 666666);
    audio.majortype = MediaMajorType::Audio;
    MediaType noFormatBlock = CaptureRequest(320, 240, 666666);
    noFormatBlock.formattype = MediaFormatType::None;
    MediaType unknownFourCC = CaptureRequest(320, 240, 666666);
    // With an Unknown subtype the FourCC decides, and this one names no raw format. The caps test
    // below has the counterpart, NV12, which is understood.
    unknownFourCC.subtype = MediaSubtype::Unknown;
    unknownFourCC.video.biCompression = MakeFourCC('Z', 'Z', 'Z', 'Z');
    for (const MediaType& type : {noSize, audio, noFormatBlock, unknownFourCC})
        EXPECT_EQ(rig.config->SetFormat(type), E_FAIL);
}

TEST(MediaTypeCapsTest, RequestCapsCarryFormatSizeAndWholeFrameRate) {
    // No rig is made here, so GStreamer must be initialized by hand before caps are built.
    ASSERT_TRUE(EnsureGstInitialized());
    struct Case {
        MediaType type;
        const char* caps;
    };
    // The sign of the height tells the row order only; the caps get 240.
    MediaType topDown = CaptureRequest(320, -240, 333333);
    // A time per frame of 0 leaves the rate open: the caps then have no framerate field at all.
    MediaType byFourCC = CaptureRequest(640, 480, 0);
    byFourCC.subtype = MediaSubtype::Unknown;
    byFourCC.video.biCompression = MakeFourCC('N', 'V', '1', '2');
    MediaType rgb = CaptureRequest(160, 120, 400000);
    // RGB24 keeps blue first in memory, which GStreamer calls BGR. The bit count is still the 16
    // of CaptureRequest, so it does not decide the format here.
    rgb.subtype = MediaSubtype::RGB24;
    rgb.video.biCompression = BI_RGB;
    const Case cases[] = {
        {CaptureRequest(320, 240, 666666), "video/x-raw,format=YUY2,width=320,height=240,framerate=15/1"},
        {topDown, "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1"},
        {byFourCC, "video/x-raw,format=NV12,width=640,height=480"},
        {rgb, "video/x-raw,format=BGR,width=160,height=120,framerate=25/1"},
        {CaptureRequest(320, 240, 333667), "video/x-raw,format=YUY2,width=320,height=240,framerate=30000/1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        GstCaps* made = MediaTypeCaps::RequestCaps(c.type);
        GstCaps* expected = gst_caps_from_string(c.caps);
        ASSERT_NE(made, nullptr);
        gchar* text = gst_caps_to_string(made);
        // Compares the sets of formats, not the text, so the order of fields does not matter.
        EXPECT_TRUE(gst_caps_is_equal(made, expected)) << text;
        g_free(text);
        gst_caps_unref(made);
        gst_caps_unref(expected);
    }
}

TEST(MediaTypeCapsTest, FrameRatesAndTimesPerFrame) {
    ASSERT_TRUE(EnsureGstInitialized());
    struct Case {
        int64_t timePerFrame;
        int num, den;
    };
    // A time cut or rounded to 100 ns must find its way back to the usual rate: 333666 and 333667
    // both give 30000/1001, while 333333 gives 30/1. A time near no usual rate, like 7, gives the
    // plain fraction 10000000/7.
    for (const Case& c : {Case{666666, 15, 1}, Case{666667, 15, 1}, Case{333333, 30, 1}, Case{400000, 25, 1},
                          Case{10000000, 1, 1}, Case{20000000, 1, 2}, Case{166666, 60, 1}, Case{333667, 30000, 1001},
                          Case{333666, 30000, 1001}, Case{166833, 60000, 1001}, Case{417083, 24000, 1001},
                          Case{2500000, 4, 1}, Case{1333333, 15, 2}, Case{3333333, 3, 1},
                          Case{7, 10000000, 7}}) {
        int num = 0;
        int den = 0;
        ASSERT_TRUE(MediaTypeCaps::FrameRateOf(c.timePerFrame, &num, &den)) << c.timePerFrame;
        EXPECT_EQ(num, c.num) << c.timePerFrame;
        EXPECT_EQ(den, c.den) << c.timePerFrame;
    }
    int num = 0;
    int den = 0;
    // Zero and negative times stand for no rate, so the call returns false instead of a fraction.
    EXPECT_FALSE(MediaTypeCaps::FrameRateOf(0, &num, &den));
    EXPECT_FALSE(MediaTypeCaps::FrameRateOf(-5, &num, &den));
    EXPECT_EQ(MediaTypeCaps::TimePerFrameOf(15, 1), 666666);
    // 10000000 x 1001 / 30000 = 333666.67, cut to 333666, which FrameRateOf above turns back into
    // 30000/1001.
    EXPECT_EQ(MediaTypeCaps::TimePerFrameOf(30000, 1001), 333666);
    EXPECT_EQ(MediaTypeCaps::TimePerFrameOf(0, 1), 0);
}

TEST(MediaTypeCapsTest, Rgb24TypeIsBottomUpWithRowsPaddedToFourBytes) {
    // The second size shows the padding: 322 x 3 = 966 bytes become 968, times 3 rows 2904; 320 x
    // 3 = 960 needs none.
    for (auto [width, height, size] : {std::tuple{320, 240, 230400u}, std::tuple{322, 3, 2904u}}) {
        const MediaType t = MediaTypeCaps::Rgb24Type(width, height, 666666);
        EXPECT_EQ(t.majortype, MediaMajorType::Video);
        EXPECT_EQ(t.subtype, MediaSubtype::RGB24);
        EXPECT_EQ(t.formattype, MediaFormatType::VideoInfo);
        EXPECT_EQ(t.video.biWidth, width);
        EXPECT_EQ(t.video.biHeight, height);
        EXPECT_EQ(t.video.biBitCount, 24);
        EXPECT_EQ(t.video.biCompression, BI_RGB);
        EXPECT_EQ(t.video.biSizeImage, size);
        EXPECT_EQ(t.lSampleSize, size);
        EXPECT_EQ(t.video.AvgTimePerFrame, 666666);
    }
}

}  // namespace

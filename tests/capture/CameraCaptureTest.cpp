/*
 * Runs CameraCapture against a scripted capture system and checks, through the log of its calls,
 * how a camera is found, connected, run and let go. A test fills system.script before
 * StartCapture, which searches the devices, builds the graph and runs it; StopCapture then
 * restores the camera's settings, stops the graph and releases what was obtained. A count of 0 in
 * objectsAlive shows that nothing was kept. The parameterised groups cover the choice by name,
 * failures of single steps and the fallback to the next camera.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "capture/CameraCapture.h"
#include "capture/TextureRenderer.h"
#include "platform/fake/FakeCaptureSystem.h"
#include "platform/fake/FakeSettingsReader.h"
#include "tests/capture/VideoTextures.h"

namespace {

const std::string kName = CameraSelection::kBuiltInName;

class CameraCaptureTest : public ::testing::Test {
protected:
    // The capture goes on using the fixture, through pointers to `system` and `settings` and a
    // callback that writes to `reports`. It must therefore be destroyed before the fixture, as a
    // local of the test body is.
    std::unique_ptr<CameraCapture> MakeCapture(CameraSelection camera = CameraSelection::BuiltIn()) {
        CameraCaptureEnvironment environment;
        environment.system = &system;
        environment.settings = &settings;
        environment.camera = std::move(camera);
        environment.textures = video.Host();
        environment.report = [this](const std::string& line) { reports.push_back(line); };
        return std::make_unique<CameraCapture>(3, std::move(environment));
    }
    std::vector<std::string>& Log() { return system.script.log.entries; }
    bool Logged(const std::string& entry) { return std::count(Log().begin(), Log().end(), entry) > 0; }
    // The log from the first entry that starts with `prefix`.
    std::vector<std::string> LogFrom(const std::string& prefix) {
        auto it = std::find_if(Log().begin(), Log().end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        return {it, Log().end()};
    }

    FakeCaptureSystem system;
    FakeSettingsReader settings;
    VideoTextures video;
    std::vector<std::string> reports;
};

TEST_F(CameraCaptureTest, StartBuildsTheGraphInItsStepOrderAndRunsIt) {
    system.script.devices = {{kName}};
    // Gives the camera its adjustable properties, whose calls come after Run and so lie outside
    // the part of the log compared here.
    system.script.AddAllControls();
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    const std::vector<std::string> expected = {
        "CreateFilterGraph", "EnumerateVideoInputDevices", "ReadFriendlyName " + kName, "BindToObject " + kName,
        "Release device " + kName, "CreateCaptureGraphBuilder", "SetFiltergraph", "AddFilter (no name)",
        "FindStreamConfig", "GetFormat", "SetFormat", "Release streamConfig", "QueryVideoProcAmp",
        "AddRenderer TEXTURERENDERER", "FindCapturePin", "Connect", "CheckMediaType 0", "SetMediaType 0", "Run"};
    std::vector<std::string> start(Log().begin(), Log().begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(start, expected);
    EXPECT_TRUE(system.script.running);
    EXPECT_TRUE(capture->Running());
    ASSERT_NE(capture->renderer, nullptr);
    EXPECT_EQ(capture->renderer->videoWidth, 320);
    for (auto& texture : video.textures) EXPECT_NE(texture, nullptr);
    EXPECT_TRUE(settings.open);
}

TEST_F(CameraCaptureTest, TheFormatAskedForIs320By240Yuy2AtFifteenFramesKeepingTheRest) {
    system.script.devices = {{kName}};
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    ASSERT_EQ(system.script.formatsSet.size(), 1u);
    const MediaType& asked = system.script.formatsSet[0];
    EXPECT_EQ(asked.subtype, MediaSubtype::YUY2);
    EXPECT_EQ(asked.formattype, MediaFormatType::VideoInfo);
    // The time per frame counts units of 100 ns: 10000000 / 15 is 666666.67, cut to 666666.
    EXPECT_EQ(asked.video.AvgTimePerFrame, 666666);
    EXPECT_EQ(asked.video.biWidth, 320);
    EXPECT_EQ(asked.video.biHeight, 240);
    EXPECT_EQ(asked.video.biBitCount, 16);
    EXPECT_EQ(asked.video.biCompression, kFourCCYUY2);
    // Not recomputed: the sizes of the camera's own 640 x 480 format stay.
    EXPECT_EQ(asked.video.biSizeImage, 640u * 480u * 2u);
    EXPECT_EQ(asked.lSampleSize, 640u * 480u * 2u);
}

struct SearchCase {
    const char* name;
    std::vector<FakeCaptureDeviceSpec> devices;
    CameraSelection camera;
    const char* bound;  // the device bound, or "" for none
};

class CameraSearchTest : public CameraCaptureTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(CameraSearchTest, TheFirstDeviceWhoseNameMatchesIsUsed) {
    system.script.devices = GetParam().devices;
    auto capture = MakeCapture(GetParam().camera);
    const HRESULT hr = capture->StartCapture();
    const std::string bound = GetParam().bound;
    int binds = 0;
    for (const auto& e : Log()) binds += e.rfind("BindToObject", 0) == 0;
    // No match means that no camera is opened at all, and the start reports E_FAIL.
    if (bound.empty()) {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(binds, 0);
        EXPECT_EQ(capture->captureFilter, nullptr);
    } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(binds, 1);
        EXPECT_TRUE(Logged("BindToObject " + bound));
    }
}

// Kept at namespace scope because the case table holds c_str() pointers into it and into kName,
// which must stay valid until the tests run.
const std::string kCard = kName.substr(0, 31);

// Names match by exact bytes, so a different case or a trailing space fails. The built-in name is
// also accepted when cut to its first 31 bytes, but not to 30. A name given with Named has no such
// cut form: 31 x's do not match 40. First takes the first device even when its name cannot be
// read, while the built-in search skips such a device.
INSTANTIATE_TEST_SUITE_P(
    Devices, CameraSearchTest,
    ::testing::Values(
        SearchCase{"SupportedSecond", {{"USB Camera"}, {kName}}, CameraSelection::BuiltIn(), kName.c_str()},
        SearchCase{"TwoSupportedFirstWins", {{kName}, {kName, S_OK, S_OK, false}}, CameraSelection::BuiltIn(),
                   kName.c_str()},
        SearchCase{"CaseDiffers", {{"OSTREL Desktop Video Chat Camera DK-R110"}}, CameraSelection::BuiltIn(), ""},
        SearchCase{"LongerName", {{kName + " "}}, CameraSelection::BuiltIn(), ""},
        SearchCase{"NoDevice", {}, CameraSelection::BuiltIn(), ""},
        SearchCase{"OtherCameraOnly", {{"Integrated Webcam"}}, CameraSelection::BuiltIn(), ""},
        SearchCase{"UnreadableNameSkipped", {{kName, E_FAIL}, {kName}}, CameraSelection::BuiltIn(), kName.c_str()},
        SearchCase{"CardFieldHoldsTheFirst31Bytes", {{kCard}}, CameraSelection::BuiltIn(), kCard.c_str()},
        SearchCase{"ShorterPrefixIsNotEnough", {{kName.substr(0, 30)}}, CameraSelection::BuiltIn(), ""},
        SearchCase{"NamedExactly", {{"Integrated Webcam"}, {"HD Cam"}}, CameraSelection::Named("HD Cam"), "HD Cam"},
        SearchCase{"NamedIsNeverCut", {{std::string(31, 'x')}}, CameraSelection::Named(std::string(40, 'x')), ""},
        SearchCase{"AnyTakesTheFirst", {{"Integrated Webcam"}, {kName}}, CameraSelection::First(),
                   "Integrated Webcam"},
        SearchCase{"AnyTakesAnUnreadableName", {{"Cam", E_FAIL}}, CameraSelection::First(), "Cam"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraCaptureTest, VerboseReportNamesTheCamerasFoundWhenNoneMatched) {
    system.script.devices = {{"Integrated Webcam"}, {"HD Cam", E_FAIL}};
    auto capture = MakeCapture();
    EXPECT_EQ(capture->StartCapture(), E_FAIL);
    ASSERT_EQ(reports.size(), 1u);
    // A camera whose name could not be read is still listed, as an empty pair of quotes.
    EXPECT_EQ(reports[0], "no camera named \"" + kName + "\"; cameras found: \"Integrated Webcam\", \"\"");
}

TEST_F(CameraCaptureTest, ANameEndsAtItsFirstNul) {
    // The NUL is added as a one-character string because a literal with a NUL inside would end
    // there when converted. What follows it in the name is ignored, so the match is exact.
    system.script.devices = {{kName + std::string(1, '\0') + "junk"}};
    auto capture = MakeCapture();
    EXPECT_EQ(capture->StartCapture(), S_OK);
}

TEST_F(CameraCaptureTest, ACurrentFormatThatIsNoVideoInfoHeaderIsLeftAndTheBuildGoesOn) {
    system.script.devices = {{kName}};
    // Only a VideoInfo format is changed; with another format type the request is skipped, which
    // does not count as a failure.
    system.script.currentFormat.formattype = MediaFormatType::VideoInfo2;
    auto capture = MakeCapture();
    EXPECT_EQ(capture->StartCapture(), S_OK);
    EXPECT_FALSE(Logged("SetFormat"));
    EXPECT_TRUE(Logged("Connect"));
}

TEST_F(CameraCaptureTest, AFailedGetFormatKeepsTheCamerasFormat) {
    system.script.devices = {{kName}};
    // Failing to read the format is tolerated, but a refused SetFormat ends the start with E_FAIL,
    // as the FormatRefused case shows.
    system.script.getFormatResult = E_FAIL;
    auto capture = MakeCapture();
    EXPECT_EQ(capture->StartCapture(), S_OK);
    EXPECT_FALSE(Logged("SetFormat"));
}

struct StepFailure {
    const char* name;
    void (*script)(FakeCaptureScript&);
    HRESULT expected;
};

class CaptureStepFailureTest : public CameraCaptureTest, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(CaptureStepFailureTest, AFailingStepEndsTheStartWithItsResultAndTouchesNoProperty) {
    system.script.devices = {{kName}};
    system.script.AddAllControls();
    // Must come after the device list is filled, because the Bind case changes devices[0].
    GetParam().script(system.script);
    auto capture = MakeCapture();
    EXPECT_EQ(capture->StartCapture(), GetParam().expected);
    EXPECT_FALSE(capture->Running());
    EXPECT_FALSE(system.script.running);
    // The space after Set and Get matters: property entries look like "Set 0 10 2", while
    // SetFormat and SetFiltergraph are build steps that may well be logged.
    for (const auto& e : Log()) EXPECT_NE(e.rfind("Set ", 0), 0u) << e;
    for (const auto& e : Log()) EXPECT_NE(e.rfind("Get ", 0), 0u) << e;
    // Whatever it obtained is released with the object.
    capture.reset();
    EXPECT_EQ(system.script.objectsAlive, 0);
}

// A failure code different from E_FAIL, so a case can tell a result that is passed on from one
// that is replaced.
constexpr HRESULT kOdd = static_cast<HRESULT>(0x80040111u);

// Failures up to the opening of the camera, and a refused format, come out as E_FAIL; the other
// steps here pass on their own result. S_FALSE does not count as success: from the enumerator it
// becomes E_FAIL, from the stream configuration it is returned as it is. SUCCEEDED would accept
// that S_FALSE, so a caller has to compare with S_OK.
INSTANTIATE_TEST_SUITE_P(
    Steps, CaptureStepFailureTest,
    ::testing::Values(
        StepFailure{"Graph", [](FakeCaptureScript& s) { s.createGraphResult = kOdd; }, E_FAIL},
        StepFailure{"Enumerator", [](FakeCaptureScript& s) { s.enumerateResult = kOdd; }, E_FAIL},
        StepFailure{"EnumeratorFalse", [](FakeCaptureScript& s) { s.enumerateResult = S_FALSE; }, E_FAIL},
        StepFailure{"Bind", [](FakeCaptureScript& s) { s.devices[0].bindResult = kOdd; }, E_FAIL},
        StepFailure{"Builder", [](FakeCaptureScript& s) { s.createBuilderResult = kOdd; }, kOdd},
        StepFailure{"SetFiltergraph", [](FakeCaptureScript& s) { s.setFiltergraphResult = kOdd; }, kOdd},
        StepFailure{"AddFilter", [](FakeCaptureScript& s) { s.addFilterResult = kOdd; }, kOdd},
        StepFailure{"NoStreamConfig", [](FakeCaptureScript& s) { s.findStreamConfigResult = E_NOINTERFACE; },
                    E_NOINTERFACE},
        StepFailure{"StreamConfigFalse", [](FakeCaptureScript& s) { s.findStreamConfigResult = S_FALSE; }, S_FALSE},
        StepFailure{"FormatRefused", [](FakeCaptureScript& s) { s.setFormatResult = kOdd; }, E_FAIL},
        StepFailure{"AddRenderer", [](FakeCaptureScript& s) { s.addRendererResult = kOdd; }, kOdd},
        StepFailure{"Connect", [](FakeCaptureScript& s) { s.connectResult = kOdd; }, kOdd},
        StepFailure{"RendererRefusesType",
                    [](FakeCaptureScript& s) { s.connectType.subtype = MediaSubtype::RGB32; }, VFW_E_CANNOT_CONNECT},
        StepFailure{"TexturesRefused",
                    [](FakeCaptureScript& s) { s.connectType = FakeCaptureScript::RgbType(9000, 10); },
                    VFW_E_TYPE_NOT_ACCEPTED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraCaptureTest, StoppingAFreshObjectCallsNothing) {
    auto capture = MakeCapture();
    capture->StopCapture();
    EXPECT_TRUE(Log().empty());
}

TEST_F(CameraCaptureTest, StoppingAfterNoCameraWasFoundOnlyReleasesTheGraph) {
    system.script.devices = {{"Integrated Webcam"}};
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), E_FAIL);
    // Cleared so that only the calls of the stop are compared. The capture graph builder is made
    // after the search, so the graph is all there is to release.
    Log().clear();
    capture->StopCapture();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Release graph"}));
}

TEST_F(CameraCaptureTest, StopRestoresStopsAndReleasesInOrder) {
    system.script.devices = {{kName}};
    system.script.AddAllControls();
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    Log().clear();
    capture->StopCapture();
    // The properties are written back first, while the graph still runs and procAmp is held. Each
    // Set entry gives the property, its value and its flags; here property n has the value 10 + n,
    // as in "Set 7 17 2".
    const std::vector<std::string> expected = {
        "Set 0 10 2", "Set 1 11 2", "Set 2 12 2", "Set 3 13 2", "Set 4 14 2", "Set 7 17 2", "Set 8 18 2", "Stop",
        "Release mediaControl", "Release procAmp", "Release mediaEvent", "Release graph", "Release builder",
        "Release capturePin", "Release captureFilter " + kName};
    EXPECT_EQ(Log(), expected);
    EXPECT_FALSE(system.script.running);
    EXPECT_EQ(system.script.objectsAlive, 0);
    EXPECT_EQ(capture->graph, nullptr);
    EXPECT_EQ(capture->renderer, nullptr);
    EXPECT_EQ(capture->rendererPin, nullptr);
}

TEST_F(CameraCaptureTest, AStopThatFailsIsTriedOnceMoreAndTheControlReleasedAnyway) {
    system.script.devices = {{kName}};
    // One result for each of the two tries. Between them procAmp is released, and after the second
    // the control is let go whatever the result, so a graph that refuses to stop leaves no object
    // behind.
    system.script.stopResults = {E_FAIL, E_FAIL};
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    Log().clear();
    capture->StopCapture();
    const std::vector<std::string> expected = {"Stop", "Release procAmp", "Stop", "Release mediaControl"};
    EXPECT_EQ(std::vector<std::string>(Log().begin(), Log().begin() + 4), expected);
    EXPECT_EQ(capture->mediaControl, nullptr);
    EXPECT_EQ(system.script.objectsAlive, 0);
    capture->StopCapture();  // stopping again does nothing
}

TEST_F(CameraCaptureTest, FramesReachTheTexturesWhileRunningAndNotAfterTheStop) {
    system.script.devices = {{kName}};
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    // A frame of 320 x 240 at 3 bytes a pixel: 960 bytes a row and 240 rows.
    std::vector<uint8_t> frame(960 * 240, 0x20);
    EXPECT_EQ(system.Deliver(frame), S_OK);
    EXPECT_EQ(capture->renderer->TextureFrame(0), 0);
    capture->StopCapture();
    // StopCapture has let the renderer go, so a late frame is refused.
    EXPECT_EQ(system.Deliver(frame), E_FAIL);
}

TEST_F(CameraCaptureTest, DestroyingARunningCaptureStopsItFirst) {
    system.script.devices = {{kName}};
    auto capture = MakeCapture();
    ASSERT_EQ(capture->StartCapture(), S_OK);
    // There is no explicit StopCapture: the destructor has to do it and close the settings too.
    capture.reset();
    EXPECT_FALSE(system.script.running);
    EXPECT_EQ(system.script.objectsAlive, 0);
    EXPECT_FALSE(settings.open);
}

// "any" passes over cameras that cannot run: one that gives no colour picture (its format
// request fails), one that is busy or silent (its connection fails), one that cannot be
// opened. The camera that runs is the only one whose settings are read or changed.
struct FallbackCase {
    const char* name;
    std::vector<FakeCaptureDeviceSpec> devices;
    CameraSelection camera;
    const char* running;  // the camera that runs, or "" for none
    HRESULT result;
};

class CameraFallbackTest : public CameraCaptureTest, public ::testing::WithParamInterface<FallbackCase> {};

// The three helpers differ in the step that fails: the format request here, the connection in
// Busy, the opening in Unopenable. The rest of the spec keeps its defaults.
FakeCaptureDeviceSpec Infrared(const char* name) {
    FakeCaptureDeviceSpec spec{name};
    spec.setFormatResult = E_FAIL;
    return spec;
}
FakeCaptureDeviceSpec Busy(const char* name) {
    FakeCaptureDeviceSpec spec{name};
    spec.connectResult = VFW_E_CANNOT_CONNECT;
    return spec;
}
FakeCaptureDeviceSpec Unopenable(const char* name) {
    FakeCaptureDeviceSpec spec{name};
    spec.bindResult = E_FAIL;
    return spec;
}

TEST_P(CameraFallbackTest, TheFirstCameraThatRunsIsUsed) {
    system.script.devices = GetParam().devices;
    system.script.AddAllControls();
    auto capture = MakeCapture(GetParam().camera);
    EXPECT_EQ(capture->StartCapture(), GetParam().result);
    const std::string running = GetParam().running;
    EXPECT_EQ(capture->Running(), !running.empty());
    EXPECT_EQ(system.script.running, !running.empty());
    // Settings were read and written only once the camera that runs was running.
    const std::vector<std::string> log = Log();
    bool connected = false;
    for (const std::string& e : log) {
        if (e.rfind("Run", 0) == 0) connected = true;
        if (e.rfind("Get ", 0) == 0 || e.rfind("Set ", 0) == 0) EXPECT_TRUE(connected) << e;
    }
    if (!running.empty()) {
        // The last camera bound is the one that runs.
        std::string lastBind;
        // 13 is the length of "BindToObject " with its space, so what remains is the name. Earlier
        // binds belong to the cameras passed over.
        for (const std::string& e : log)
            if (e.rfind("BindToObject ", 0) == 0) lastBind = e.substr(13);
        EXPECT_EQ(lastBind, running);
        capture->StopCapture();
    }
    capture.reset();
    EXPECT_EQ(system.script.objectsAlive, 0);
}

// When none runs, the infrared camera fails with E_FAIL and the busy one with
// VFW_E_CANNOT_CONNECT, and the later result is returned. In the last case a second "HD Cam"
// without a scripted failure is present, but Named stops at the first device of that name.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraFallbackTest,
    ::testing::Values(
        FallbackCase{"InfraredFirst", {Infrared("IR Camera"), {"Integrated Camera"}}, CameraSelection::First(),
                     "Integrated Camera", S_OK},
        FallbackCase{"BusyFirst", {Busy("USB Camera"), {"Integrated Camera"}}, CameraSelection::First(),
                     "Integrated Camera", S_OK},
        FallbackCase{"UnopenableFirst", {Unopenable("USB Camera"), {"Integrated Camera"}}, CameraSelection::First(),
                     "Integrated Camera", S_OK},
        FallbackCase{"TwoFailThenOne", {Infrared("IR"), Busy("USB"), {"Integrated Camera"}},
                     CameraSelection::First(), "Integrated Camera", S_OK},
        FallbackCase{"NoneRunsGivesTheLastFailure", {Infrared("IR"), Busy("USB")}, CameraSelection::First(), "",
                     VFW_E_CANNOT_CONNECT},
        // A named camera stays exact: the first camera of that name, and no other.
        FallbackCase{"NamedTriesNoOther", {Busy("HD Cam"), {"HD Cam"}, {"Other"}}, CameraSelection::Named("HD Cam"),
                     "", VFW_E_CANNOT_CONNECT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraCaptureTest, AnyReportsEachCameraPassedOver) {
    system.script.devices = {Busy("USB Camera"), {"Integrated Camera"}};
    auto capture = MakeCapture(CameraSelection::First());
    ASSERT_EQ(capture->StartCapture(), S_OK);
    ASSERT_FALSE(reports.empty());
    // 0x80040217 is VFW_E_CANNOT_CONNECT, the result scripted by Busy. The line is looked for
    // anywhere in the list, so other reports may stand beside it.
    EXPECT_NE(std::find(reports.begin(), reports.end(),
                        "camera \"USB Camera\" not used (0x80040217); trying the next"),
              reports.end());
    capture->StopCapture();
}

TEST_F(CameraCaptureTest, NoCaptureSystemMeansNoCamera) {
    // `system` is left unset, so the start has to fail with E_FAIL before using it, and the stop
    // must cope with having nothing to release.
    CameraCaptureEnvironment environment;
    CameraCapture capture(3, environment);
    EXPECT_EQ(capture.StartCapture(), E_FAIL);
    capture.StopCapture();
}

}  // namespace

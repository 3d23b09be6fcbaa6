// Finding cameras: the device monitor's video sources with their display names, the
// virtual camera alone, and the V4L2 node behind a device's picture controls.
#include <gtest/gtest.h>

#include "platform/CameraControls.h"
#include "platform/gst/GstCaptureDevice.h"
#include "platform/gst/GstCaptureSystem.h"
#include "platform/gst/ProviderPreference.h"
#include "tests/gst/CaptureGraphRig.h"
#include "tests/gst/TestDeviceProvider.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<std::unique_ptr<CaptureDevice>>& devices) {
    std::vector<std::string> names;
    for (const auto& device : devices) {
        std::string name;
        EXPECT_EQ(device->ReadFriendlyName(&name), S_OK);
        names.push_back(name);
    }
    return names;
}

TEST(GstEnumerationTest, ListsTheProvidersDevicesByDisplayNameInOrder) {
    TestDevices::Use({{.name = "Cam A"}, {.name = "Cam B"}});
    GstCaptureSystem system(TestDeviceOptions());
    ASSERT_TRUE(system.Initialized());
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    ASSERT_EQ(NamesOf(devices), (std::vector<std::string>{"Cam A", "Cam B"}));
    // Each device binds to a filter of its own.
    std::shared_ptr<CaptureFilter> a;
    std::shared_ptr<CaptureFilter> b;
    ASSERT_EQ(devices[0]->BindToObject(&a), S_OK);
    ASSERT_EQ(devices[1]->BindToObject(&b), S_OK);
    EXPECT_TRUE(a && b && a != b);
}

TEST(GstEnumerationTest, NoDeviceIsSFalseWithAnEmptyList) {
    TestDevices::Use({{.name = "Cam A"}});
    GstCaptureSystem system(TestDeviceOptions());
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    ASSERT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    ASSERT_EQ(devices.size(), 1u);
    TestDevices::Use({});
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_FALSE);
    EXPECT_TRUE(devices.empty());
}

// Started early, the system probes on its own thread: the first listing is that probe
// (the devices there when the system was made), every later one probes anew.
TEST(GstEnumerationTest, AnEarlyStartProbesOnceAheadAndThenAnew) {
    TestDevices::Use({{.name = "Cam A"}, {.name = "Cam B"}});
    GstCaptureOptions options = TestDeviceOptions();
    options.startEarly = true;
    GstCaptureSystem system(options);
    ASSERT_TRUE(system.Initialized());
    // Changed after the probe ended: the first listing does not see it yet.
    TestDevices::Use({{.name = "Cam C"}});
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    ASSERT_EQ(NamesOf(devices), (std::vector<std::string>{"Cam A", "Cam B"}));
    std::shared_ptr<CaptureFilter> filter;
    EXPECT_EQ(devices[1]->BindToObject(&filter), S_OK);
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    EXPECT_EQ(NamesOf(devices), std::vector<std::string>{"Cam C"});
}

// A system made and dropped before its early start ends waits for it and leaves nothing
// behind (the sanitizers check that the probed devices are released and that no thread
// is left using the test's devices).
TEST(GstEnumerationTest, AnEarlyStartOutlivesItsSystemSafely) {
    TestDevices::Use({{.name = "Cam A"}});
    GstCaptureOptions options = TestDeviceOptions();
    options.startEarly = true;
    for (int i = 0; i < 20; ++i) GstCaptureSystem dropped(options);
    GstCaptureSystem system(options);
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    EXPECT_EQ(NamesOf(devices), std::vector<std::string>{"Cam A"});
}

TEST(GstEnumerationTest, VirtualCameraModeListsTheVirtualCameraAlone) {
    TestDevices::Use({{.name = "Cam A"}, {.name = "Cam B"}});
    GstCaptureOptions options = TestDeviceOptions();
    options.virtualCamera = true;
    GstCaptureSystem system(options);
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    EXPECT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    EXPECT_EQ(NamesOf(devices), std::vector<std::string>{GstCaptureSystem::kVirtualCameraName});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(dynamic_cast<GstCaptureDevice&>(*devices[0]).Provider(), "virtual");
    EXPECT_EQ(dynamic_cast<GstCaptureDevice&>(*devices[0]).Node(), "");
    std::shared_ptr<CaptureFilter> filter;
    ASSERT_EQ(devices[0]->BindToObject(&filter), S_OK);
    std::unique_ptr<CameraControls> controls;
    EXPECT_EQ(filter->QueryVideoProcAmp(&controls), E_NOINTERFACE);
    EXPECT_EQ(controls, nullptr);
}

// A device's node comes from its provider's properties; only a node gives controls.
TEST(GstEnumerationTest, PictureControlsNeedTheDevicesV4l2Node) {
    // A node that does not exist: the controls open it on first use, and fail then.
    const std::string node = "/dev/lumo-brivane-test-no-such-node";
    struct Case {
        std::string key;
        std::string value;
        std::string path;  // expected; empty: no controls
    };
    const Case cases[] = {
        {"api.v4l2.path", node, node},
        {"device.path", node, node},
        {"object.path", "v4l2:" + node, node},
        {"object.path", "libcamera:/base/soc/i2c0/ov5647", ""},
        {"device.path", "usb-0000:00:14.0-1", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.value);
        TestDevices::Use({{.name = "Cam", .propertyKey = c.key, .propertyValue = c.value}});
        GstCaptureSystem system(TestDeviceOptions());
        std::vector<std::unique_ptr<CaptureDevice>> devices;
        ASSERT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
        ASSERT_EQ(devices.size(), 1u);
        const auto& device = dynamic_cast<GstCaptureDevice&>(*devices[0]);
        EXPECT_EQ(device.V4l2Path(), c.path);
        // Neither V4L2's nor PipeWire's provider: named by its factory, its node the V4L2 one.
        EXPECT_EQ(device.Provider(), TestDevices::kProviderName);
        EXPECT_EQ(device.Node(), c.path);
        std::shared_ptr<CaptureFilter> filter;
        ASSERT_EQ(devices[0]->BindToObject(&filter), S_OK);
        std::unique_ptr<CameraControls> controls;
        const HRESULT hr = filter->QueryVideoProcAmp(&controls);
        if (c.path.empty()) {
            EXPECT_EQ(hr, E_NOINTERFACE);
            EXPECT_EQ(controls, nullptr);
        } else {
            EXPECT_EQ(hr, S_OK);
            ASSERT_NE(controls, nullptr);
            int32_t value = 7;
            int32_t flags = 7;
            EXPECT_EQ(controls->Get(VideoProcAmp_Brightness, &value, &flags), E_FAIL);
        }
    }
}

// V4L2 devices first; PipeWire's copy of a V4L2 camera (same node) left out; cameras
// only PipeWire has (libcamera's: no V4L2 node, or a node no V4L2 device has) kept.
TEST(ProviderPreferenceTest, PipeWireCopiesOfV4l2CamerasGiveWayPipeWireOnlyCamerasStay) {
    const std::string v4l2 = kV4l2ProviderName;
    const std::string pipewire = kPipeWireProviderName;
    struct Case {
        std::vector<ProbedDevice> devices;
        std::vector<size_t> offered;
    };
    const Case cases[] = {
        // PipeWire ranks above V4L2, so it is probed first: its copy of video0 goes, the
        // MIPI camera stays, after the V4L2 cameras.
        {{{pipewire, "/dev/video0"}, {pipewire, ""}, {v4l2, "/dev/video0"}, {v4l2, "/dev/video2"}}, {2, 3, 1}},
        // Without V4L2's provider (or its devices), PipeWire's cameras are all there is.
        {{{pipewire, "/dev/video0"}, {pipewire, ""}}, {0, 1}},
        // A PipeWire camera on a node V4L2 did not list is kept.
        {{{v4l2, "/dev/video0"}, {pipewire, "/dev/video4"}}, {0, 1}},
        // Another provider naming the same node is not PipeWire's copy: kept, in its place.
        {{{"lumotestdeviceprovider", "/dev/video0"}, {v4l2, "/dev/video0"}, {pipewire, "/dev/video0"}}, {1, 0}},
        // A V4L2 device without a node matches nothing.
        {{{v4l2, ""}, {pipewire, ""}}, {0, 1}},
        {{{"", ""}, {"lumotestdeviceprovider", ""}}, {0, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DevicesToOffer(c.devices), c.offered);
}

TEST(ProviderPreferenceTest, ProvidersAreNamedShortly) {
    EXPECT_EQ(ProviderLabel("v4l2deviceprovider"), "v4l2");
    EXPECT_EQ(ProviderLabel("pipewiredeviceprovider"), "pipewire");
    EXPECT_EQ(ProviderLabel("lumotestdeviceprovider"), "lumotestdeviceprovider");
}

}  // namespace

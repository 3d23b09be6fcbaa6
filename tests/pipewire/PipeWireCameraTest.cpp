// Cameras that PipeWire publishes, found and streamed for real: a daemon of the test's
// own with a published camera; the capture system's search lists it as PipeWire's,
// without controls; its frames reach the renderer while a session manager links the
// stream; the search, started again and again in fresh processes, never crashes; and
// without a session manager the stream's failed start returns within the stop bound.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/CameraControls.h"
#include "platform/gst/DetachedStateChange.h"
#include "platform/gst/GstCaptureDevice.h"
#include "platform/gst/GstCaptureSystem.h"
#include "tests/gst/CaptureGraphRig.h"
#include "tests/pipewire/PipeWireRig.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kCameraName = "LUMO PipeWire Camera";
// Set in the processes the repeated-search test starts.
constexpr const char* kChildVariable = "LUMO_PIPEWIRE_SEARCH_CHILD";

// What a capture system's reports said; shared, as a pipeline left behind may outlive
// the test that made it.
struct Reports {
    std::mutex mutex;
    std::vector<std::string> lines;

    std::string All() {
        std::lock_guard lock(mutex);
        std::string text;
        for (const auto& line : lines) text += line + "\n";
        return text;
    }
};

GstCaptureOptions CameraOptions(const std::shared_ptr<Reports>& reports, std::chrono::milliseconds connectTimeout) {
    GstCaptureOptions options;
    options.deviceClasses = "Video/Source";
    options.connectTimeout = connectTimeout;
    options.report = [reports](const std::string& line) {
        std::lock_guard lock(reports->mutex);
        reports->lines.push_back(line);
    };
    return options;
}

// The devices the capture system finds named `name`.
std::vector<const GstCaptureDevice*> Named(const std::vector<std::unique_ptr<CaptureDevice>>& devices,
                                           const std::string& name) {
    std::vector<const GstCaptureDevice*> found;
    for (const auto& device : devices) {
        std::string friendly;
        if (device->ReadFriendlyName(&friendly) == S_OK && friendly == name)
            found.push_back(&dynamic_cast<const GstCaptureDevice&>(*device));
    }
    return found;
}

// Runs this program's test `test` in a new process (with the rig's environment), its
// output to `log`: "exit N", "signal N", or "hung" when it did not end within `limit`.
std::string RunChild(const std::string& test, const std::string& log, std::chrono::milliseconds limit) {
    const std::string filter = "--gtest_filter=" + test;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(kChildVariable, "1", 1);
        if (std::FILE* file = std::freopen(log.c_str(), "w", stdout)) (void)file;
        if (std::FILE* file = std::freopen(log.c_str(), "a", stderr)) (void)file;
        ::execl("/proc/self/exe", "pipewire-child", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return "no process";
    int status = 0;
    if (!PipeWireRig::WaitUntil(limit, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return "hung";
    }
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

class PipeWireCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(kChildVariable)) GTEST_SKIP() << "in a process started by another test";
        const std::string& missing = PipeWireRig::Process::Get().Missing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(session.StartDaemon()) << "the PipeWire daemon did not start\n" << session.Log();
        session.Publish(kCameraName);
        // The camera is there once the search lists it.
        GstCaptureSystem system(CameraOptions(reports, 5s));
        ASSERT_TRUE(system.Initialized());
        ASSERT_TRUE(PipeWireRig::WaitUntil(30s, [&] {
            std::vector<std::unique_ptr<CaptureDevice>> devices;
            system.EnumerateVideoInputDevices(&devices);
            return !Named(devices, kCameraName).empty();
        })) << "the published camera was never listed\n"
            << session.Log();
    }

    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    PipeWireRig::Session session;
};

TEST_F(PipeWireCameraTest, TheSearchListsThePublishedCameraAsPipeWiresWithItsSerialAndNoControls) {
    GstCaptureSystem system(CameraOptions(reports, 5s));
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    ASSERT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    const auto named = Named(devices, kCameraName);
    // Listed once: no other provider runs, and a camera only PipeWire has is kept.
    ASSERT_EQ(named.size(), 1u);
    const GstCaptureDevice& camera = *named[0];
    EXPECT_EQ(camera.Provider(), "pipewire");
    ASSERT_FALSE(camera.Node().empty());
    EXPECT_EQ(camera.Node().find_first_not_of("0123456789"), std::string::npos) << camera.Node();
    EXPECT_EQ(camera.V4l2Path(), "");
    // No V4L2 node: no picture controls, so none are applied or restored.
    std::shared_ptr<CaptureFilter> filter;
    ASSERT_EQ(const_cast<GstCaptureDevice&>(camera).BindToObject(&filter), S_OK);
    std::unique_ptr<CameraControls> controls;
    EXPECT_EQ(filter->QueryVideoProcAmp(&controls), E_NOINTERFACE);
    EXPECT_EQ(controls, nullptr);
}

TEST_F(PipeWireCameraTest, WithASessionManagerItsFramesReachTheRenderer) {
    ASSERT_TRUE(session.StartSessionManager()) << "the session manager ended at once\n" << session.Log();
    CaptureGraphRig rig(CameraOptions(reports, 30s));
    ASSERT_EQ(rig.Prepare(kCameraName), S_OK);
    ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    ASSERT_EQ(rig.Connect(renderer), S_OK) << rig.Graph().LastError() << "\n" << reports->All() << session.Log();
    ASSERT_EQ(renderer->calls, (std::vector<std::string>{"Check", "Set"}));
    EXPECT_EQ(renderer->types[1].video.biWidth, 320);
    EXPECT_EQ(renderer->types[1].video.biHeight, 240);
    ASSERT_EQ(rig.control->Run(), S_OK);
    EXPECT_TRUE(renderer->WaitForFrames(10, 30s)) << renderer->FrameCount() << " frames\n" << session.Log();
    for (const auto& frame : renderer->Frames()) EXPECT_EQ(frame.length, 320 * 240 * 3);
    // A stream that runs stops at once, well within the bound.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.control->Stop(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, kPipelineStopBound);
    EXPECT_EQ(reports->All().find("left behind"), std::string::npos) << reports->All();
    const size_t frames = renderer->FrameCount();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(renderer->FrameCount(), frames) << "frames came after Stop";
}

// The measured fault: without a session manager PipeWire's source blocks in its change
// to PLAYING for half a minute (then fails, "not-negotiated"), and its stop waits for
// that. The failed connection returns after the saver's connect time-out and the stop
// bound, the pipeline left behind, never reaching the renderer. In a process of its own:
// the pipeline left behind keeps the PipeWire plugin's shared connection, which the
// next test's daemon would not answer on.
TEST_F(PipeWireCameraTest, WithoutASessionManagerTheFailedStartReturnsWithinTheStopBound) {
    const std::string log = session.Folder() + "/child.log";
    EXPECT_EQ(RunChild("PipeWireChild.FailedStartReturnsWithinTheStopBound", log, 120s), "exit 0")
        << PipeWireRig::ReadFile(log) << session.Log();
}

// The search in a fresh process each time, as each saver start makes it: with the
// PipeWire provider and a published camera, it lists the camera and the process ends
// cleanly, every time (a started and stopped device monitor aborted in most starts).
TEST_F(PipeWireCameraTest, TheSearchStartedTenTimesNeverCrashes) {
    for (int run = 0; run < 10; ++run) {
        const std::string log = session.Folder() + "/child-" + std::to_string(run) + ".log";
        ASSERT_EQ(RunChild("PipeWireChild.SearchListsTheCamera", log, 60s), "exit 0")
            << "run " << run << "\n" << PipeWireRig::ReadFile(log);
    }
}

class PipeWireChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by the PipeWire camera tests in a process of its own";
    }
};

TEST_F(PipeWireChild, SearchListsTheCamera) {
    GstCaptureSystem system(CameraOptions(std::make_shared<Reports>(), 5s));
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    ASSERT_EQ(system.EnumerateVideoInputDevices(&devices), S_OK);
    ASSERT_EQ(Named(devices, kCameraName).size(), 1u);
    EXPECT_EQ(Named(devices, kCameraName)[0]->Provider(), "pipewire");
}

TEST_F(PipeWireChild, FailedStartReturnsWithinTheStopBound) {
    auto reports = std::make_shared<Reports>();
    const std::chrono::milliseconds connectTimeout = GstCaptureOptions{}.connectTimeout;
    CaptureGraphRig rig(CameraOptions(reports, connectTimeout));
    ASSERT_EQ(rig.Prepare(kCameraName), S_OK);
    ASSERT_EQ(rig.RequestCaptureFormat(), S_OK);
    auto renderer = std::make_shared<TestRenderer>();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.Connect(renderer), VFW_E_CANNOT_CONNECT);
    const auto took = std::chrono::steady_clock::now() - before;
    // Unbounded, the start alone blocks for 30 s; here 5 s and 2 s. The margin is
    // generous for a busy machine, and still far below the block.
    EXPECT_LT(took, connectTimeout + kPipelineStopBound + 10s)
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_NE(reports->All().find("left behind"), std::string::npos) << reports->All();
    EXPECT_EQ(renderer->FrameCount(), 0u);
    // The graph, released with the pipeline left behind, is gone at once too.
    const auto released = std::chrono::steady_clock::now();
    rig.ReleaseAll();
    EXPECT_LT(std::chrono::steady_clock::now() - released, 10s);
}

}  // namespace

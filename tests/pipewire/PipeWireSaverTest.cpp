// The whole saver on a camera that PipeWire publishes, with no session manager running:
// the camera's stream cannot start, and its pipeline, which blocks in its state changes
// for half a minute, is left behind, so the saver runs on and SIGTERM still ends it at
// once.
// The saver runs on a private X server in the isolated environment, with the rig's
// GStreamer plugins and PipeWire daemon.
#include "tests/pipewire/PipeWireRig.h"
#include "tests/saver/IsolatedSaver.h"

namespace {

constexpr const char* kCameraName = "LUMO PipeWire Camera";
constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
constexpr const char* kCamera =
    "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

class PipeWireSaverTest : public IsolatedSaverTest {
protected:
    void SetUp() override {
        const std::string& missing = PipeWireRig::Process::Get().Missing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        IsolatedSaverTest::SetUp();
        data.Write("scenescript.txt", kScene);
        data.Write("cam.txt", kCamera);
        ASSERT_TRUE(session.StartDaemon()) << "the PipeWire daemon did not start\n" << session.Log();
        session.Publish(kCameraName);
    }

    // Starts the saver in the isolated environment, in the rig's runtime folder (where
    // its PipeWire daemon is) with the rig's GStreamer plugins.
    void StartSaver(const std::vector<std::string>& arguments) {
        const std::string& runtime = PipeWireRig::Process::Get().Runtime();
        auto environment =
            IsolatedEnvironment::Make(home.Path(), runtime, systemBus, bus.Address(), audioSink, xvfb.Display());
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime, bus.Address()), "");
        for (auto& v : PipeWireRig::Process::Get().GStreamerVariables(home.Path() + "/registry.bin"))
            environment.push_back(v);
        pid = ::fork();
        if (pid == 0)
            IsolatedEnvironment::Exec(environment, std::string(LUMO_BINARY_DIR) + "/lumo-brivane", arguments,
                                      home.Path() + "/stderr.txt");
    }

    PipeWireRig::Session session;
};

TEST_F(PipeWireSaverTest, WithoutASessionManagerTheSaverRunsOnAndEndsOnSigterm) {
    StartSaver({"s", "--window", "320x240", "--data-dir", data.Path(), "--camera", kCameraName, "--verbose"});
    // The camera was found; its stream never started (PipeWire's source blocks in its
    // start for half a minute) and its pipeline did not stop in time.
    ASSERT_TRUE(PipeWireRig::WaitUntil(60s, [&] { return StandardError().find("left behind") != std::string::npos; }))
        << "the camera's pipeline was never given up\n"
        << StandardError() << session.Log();
    EXPECT_NE(StandardError().find("gave no frame in time"), std::string::npos) << StandardError();
    // The saver runs on without its camera.
    std::this_thread::sleep_for(500ms);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the saver ended\n" << StandardError();
    ::kill(pid, SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    // Its own limit is the 2 s bound and a small margin; more here for a busy machine, far
    // below the half minute the pipeline blocks for.
    EXPECT_EQ(WaitForExit(10s), 0) << StandardError();
    RecordProperty("exit_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - signalled)
                                                   .count()));
    EXPECT_EQ(StandardError().find("CRITICAL"), std::string::npos) << StandardError();
}

}  // namespace

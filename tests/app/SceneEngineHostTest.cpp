// The saver window on the real scene engine, with the fake drawing library and a
// temporary data folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/SceneEngineHost.h"
#include "tests/app/SaverWindowFixture.h"
#include "tests/scene/SceneFixture.h"

namespace {

// Host, services, run modes and application are held by pointer so that a test can rebuild them on
// another environment. Each is built on the one before it, so replacing the host means replacing
// all that follow.
class SceneEngineHostTest : public SceneFixture {
protected:
    // The base must run first, as it prepares the environment the host is built from.
    void SetUp() override {
        SceneFixture::SetUp();
        host = std::make_unique<SceneEngineHost>(environment);
        services = std::make_unique<SaverWindowServices>(
            SaverWindowServices{windows, loop, *host, power, settings, music});
        modes = std::make_unique<FixtureRunModes>(*services);
        app = std::make_unique<SaverApp>(lock, powerSystem, *modes);
        loop.SetIdleHandler(app.get());
    }
    // The application goes before the host its window works on, and the base's set-up is taken
    // down last.
    void TearDown() override {
        app.reset();
        host.reset();
        SceneFixture::TearDown();
    }
    // Counts the calls in the drawing library's log whose text begins with "Present"; rfind with
    // position 0 is a prefix test.
    int Presents() {
        return static_cast<int>(std::count_if(Script().calls.begin(), Script().calls.end(),
                                               [](const std::string& c) { return c.rfind("Present", 0) == 0; }));
    }
    // Needs a living engine, since Instance() is dereferenced.
    bool Animating(int layer) { return SceneEngine::Instance()->LayerAt(layer).animating != 0; }

    VirtualClock clock;
    FakeWindowSystem windows{clock};
    EventLoop loop{clock, windows};
    PowerPolicy power{nullptr};
    FakeSettingsReader settings;
    FakeAudioSystem audio;
    MusicPlayerFactory music{&audio, nullptr};
    FakeInstanceLock lock;
    FakePowerSystem powerSystem;
    std::unique_ptr<SceneEngineHost> host;
    std::unique_ptr<SaverWindowServices> services;
    std::unique_ptr<FixtureRunModes> modes;
    std::unique_ptr<SaverApp> app;
};

// CreateEngine is not called, so the host has nothing to forward to: calls with a result give
// E_FAIL, 0, FALSE or null, and the rest must simply return.
TEST_F(SceneEngineHostTest, WithoutAnEngineEveryOperationIsHarmless) {
    EXPECT_FALSE(host->EngineExists());
    EXPECT_EQ(host->InitDevice(nullptr), E_FAIL);
    EXPECT_EQ(host->LoadSceneScript(0), E_FAIL);
    double t = 1.0;
    host->AdvanceScenes(t);
    host->AnimationTick();
    host->RenderFrame(1, 1, 1);
    host->ReleaseCameraTexture(0);
    EXPECT_EQ(host->NextStepDue(), 0);
    EXPECT_EQ(host->CameraRunning(), FALSE);
    EXPECT_EQ(host->AdoptMusicPlayer(std::make_unique<MusicPlayer>(&audio, nullptr)), nullptr);
    EXPECT_EQ(host->GetMusicPlayer(), nullptr);
}

// Opening a file first creates audio objects, so the count falling to 0 after DeleteEngine proves
// that the player was destroyed with it. The raw pointer is kept for comparison because the move
// empties the unique_ptr.
TEST_F(SceneEngineHostTest, TheEngineOwnsTheMusicPlayerUntilItIsDeleted) {
    host->CreateEngine();
    ASSERT_NE(SceneEngine::Instance(), nullptr);
    auto player = std::make_unique<MusicPlayer>(&audio, nullptr);
    player->Open("C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\teempo_150.mp3");
    MusicPlayer* raw = player.get();
    EXPECT_EQ(host->AdoptMusicPlayer(std::move(player)), raw);
    EXPECT_EQ(SceneEngine::Instance()->musicPlayer.get(), raw);
    EXPECT_GT(audio.script.objectsAlive, 0);
    host->DeleteEngine();
    EXPECT_EQ(audio.script.objectsAlive, 0) << "the player went with the engine";
    EXPECT_EQ(SceneEngine::Instance(), nullptr);
}

TEST_F(SceneEngineHostTest, CameraTexturesAreReleasedPerQuad) {
    host->CreateEngine();
    SceneEngine& e = *SceneEngine::Instance();
    ASSERT_EQ(host->InitDevice(nullptr), S_OK);
    ASSERT_EQ(e.PrepareVideoQuads(), S_OK);
    // Every quad gets a texture, so that releasing quad 1 can be told apart from releasing its
    // neighbours.
    for (auto& quad : e.videoQuads)
        ASSERT_EQ(e.device->CreateTexture(320, 240, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &quad->videoTexture), S_OK);
    host->ReleaseCameraTexture(1);
    host->ReleaseCameraTexture(7);  // no such quad
    EXPECT_NE(e.videoQuads[0]->videoTexture, nullptr);
    EXPECT_EQ(e.videoQuads[1]->videoTexture, nullptr);
    EXPECT_NE(e.videoQuads[2]->videoTexture, nullptr);
}

// The whole chain is rebuilt because the objects made in SetUp refer to the old host. The failed
// start must leave neither an engine nor a window behind.
TEST_F(SceneEngineHostTest, NoDrawingLibraryEndsTheStart) {
    SceneEnvironment withoutDrawing = environment;
    withoutDrawing.graphics = nullptr;
    host = std::make_unique<SceneEngineHost>(withoutDrawing);
    services = std::make_unique<SaverWindowServices>(SaverWindowServices{windows, loop, *host, power, settings, music});
    modes = std::make_unique<FixtureRunModes>(*services);
    app = std::make_unique<SaverApp>(lock, powerSystem, *modes);
    EXPECT_EQ(app->InitInstance({"s"}), FALSE);
    EXPECT_EQ(SceneEngine::Instance(), nullptr);
    EXPECT_EQ(windows.window, nullptr);
}

// No scene script is written to the data folder. The saver still shuts down through the loop with
// exit code 0, and the clock stays at 0, so it does not wait for any timer.
TEST_F(SceneEngineHostTest, AMissingTopScriptClosesTheSaverThroughTheLoop) {
    EXPECT_EQ(app->Run({"s"}), 0);
    EXPECT_TRUE(loop.QuitReceived());
    EXPECT_EQ(SceneEngine::Instance(), nullptr);
    EXPECT_EQ(clock.NowMilliseconds(), 0u);
}

// Both waits count from the start of the show, not from the previous step. The scene timer is
// first set to 5000 ms, then to 8000 - 5000 = 3000 ms, and is gone once no step is left.
TEST_F(SceneEngineHostTest, TheShowPlaysOnTheSceneClockUntilEscape) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2));
    WriteFile("scenescript.txt", "wait=5\nscript=a.txt\nend\nwait=8\nscript=b.txt\nend\n");
    windows.ScheduleKey(9000, VK_ESCAPE);
    ASSERT_EQ(app->InitInstance({"s"}), TRUE);
    ASSERT_NE(SceneEngine::Instance(), nullptr);
    EXPECT_EQ(loop.Timers().Period(modes->created->GetSafeHwnd(), SCENE_TIMER), 5000u);
    loop.RunUntil(4999);
    EXPECT_FALSE(Animating(1));
    loop.RunUntil(5000);
    EXPECT_TRUE(Animating(1));
    EXPECT_FALSE(Animating(2));
    EXPECT_EQ(loop.Timers().Period(modes->created->GetSafeHwnd(), SCENE_TIMER), 3000u);
    loop.RunUntil(8000);
    EXPECT_TRUE(Animating(2));
    // With 8000 / 49 = 163 whole ticks, 164 frames are expected.
    EXPECT_FALSE(loop.Timers().IsSet(modes->created->GetSafeHwnd(), SCENE_TIMER));
    // One frame at once, then one per 49 ms frame tick.
    EXPECT_EQ(Presents(), 1 + 8000 / 49);
    // The loop reports the quit and stops at the Escape key's 9000 ms instead of running on to
    // 10000.
    EXPECT_TRUE(loop.RunUntil(10000));
    EXPECT_EQ(clock.NowMilliseconds(), 9000u);
    EXPECT_EQ(SceneEngine::Instance(), nullptr);
    EXPECT_EQ(Script().texturesAlive, 0);
}

}  // namespace

/*
 * Runs MusicPlayer against a scripted fake audio system and compares the exact sequence of calls
 * that reach it. A test sets results in `audio.script`, opens a player through the fixture, often
 * clears the log, performs one operation and then reads the log, the script's state or the
 * reports. The parameterised part makes one step of opening fail at a time and checks which later
 * calls still happen. Script values that affect opening must therefore be set before Opened() is
 * called.
 */
#include <gtest/gtest.h>

#include "music/MusicPlayer.h"
#include "music/MusicPlayerFactory.h"
#include "platform/fake/FakeAudioSystem.h"
#include "scene/HostPath.h"

namespace {

// A Windows path as the program would pass it. The fixture's HostPath with root /data turns it
// into /data/teempo_150.mp3, the form seen in the logs.
constexpr const char* kFile = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\teempo_150.mp3";

class MusicPlayerTest : public ::testing::Test {
protected:
    // Returns a reference, so clearing it empties the fake's own log and the next comparison sees
    // only later calls.
    std::vector<std::string>& Log() { return audio.script.ownLog.entries; }
    // The player gets pointers to the fixture's members and a callback that captures `this`, so it
    // must be destroyed before the fixture. Holding it in a local variable of the test ensures
    // that.
    std::unique_ptr<MusicPlayer> Opened() {
        auto player = std::make_unique<MusicPlayer>(&audio, &paths, [this](const std::string& l) { reports.push_back(l); });
        player->Open(kFile);
        return player;
    }

    FakeAudioSystem audio;
    HostPath paths{"/data"};
    std::vector<std::string> reports;
};

// The order is part of the check: the interfaces are queried before the file is rendered, and the
// available range is read only after rendering and before the graph runs.
TEST_F(MusicPlayerTest, OpenBuildsRendersReadsTheRangeAndRuns) {
    audio.script.earliest = 5;
    audio.script.latest = 256000000;
    auto player = Opened();
    EXPECT_EQ(Log(), (std::vector<std::string>{"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent",
                                               "QueryMediaSeeking", "RenderFile /data/teempo_150.mp3",
                                               "GetAvailable", "Run"}));
    EXPECT_EQ(player->fileName, kFile);
    EXPECT_EQ(player->hostFileName, "/data/teempo_150.mp3");
    EXPECT_EQ(player->earliestPosition, 5);
    EXPECT_EQ(player->latestPosition, 256000000);
    EXPECT_TRUE(audio.script.running);
    EXPECT_TRUE(reports.empty());
}

// -2000 hundredths are -20 dB. The audio interface is queried, used and released within the one
// call, so the player holds no reference to it afterwards.
TEST_F(MusicPlayerTest, VolumeGoesInHundredthsOfADecibelThroughAPassingInterface) {
    auto player = Opened();
    Log().clear();
    player->SetVolume(-2000);
    EXPECT_EQ(Log(), (std::vector<std::string>{"QueryBasicAudio", "put_Volume -2000", "Release basicAudio"}));
    EXPECT_EQ(audio.script.volume, -2000);
}

// With nothing pending, a poll is a single GetEvent. With two events queued, the first poll takes
// the warning and frees its parameters, and the completion waits for the next poll, which seeks to
// 0. The stop position passed along is kUnknownPosition, logged as -1.
TEST_F(MusicPlayerTest, PollTakesAtMostOneEventAndLoopsAtTheEnd) {
    auto player = Opened();  // no known length, as for an MP3 without a length header
    Log().clear();
    player->Poll();
    EXPECT_EQ(Log(), (std::vector<std::string>{"GetEvent 4"}));
    audio.script.pendingEvents = {EC_WARNING, EC_COMPLETE};
    Log().clear();
    player->Poll();
    EXPECT_EQ(Log(), (std::vector<std::string>{"GetEvent 4", "FreeEventParams 32768"}));
    EXPECT_TRUE(audio.script.seeks.empty()) << "other events are dropped";
    EXPECT_EQ(player->lastEventCode, EC_WARNING);
    Log().clear();
    player->Poll();
    EXPECT_EQ(Log(), (std::vector<std::string>{"GetEvent 4", "FreeEventParams 1", "SetPositions 0 1 -1 1"}));
    EXPECT_EQ(audio.script.seeks, (std::vector<std::pair<int64_t, int64_t>>{{0, kUnknownPosition}}));
    EXPECT_TRUE(audio.script.running) << "the graph runs on from the start";
}

// Run works again after Stop without a second Open, because stopping releases nothing.
TEST_F(MusicPlayerTest, StopAndRunLeaveTheGraphBuilt) {
    auto player = Opened();
    player->Stop();
    EXPECT_FALSE(audio.script.running);
    player->Run();
    EXPECT_TRUE(audio.script.running);
    EXPECT_NE(player->graph, nullptr);
}

// The graph is stopped before anything is released, and it is released last, after the interfaces
// obtained from it. The destructor then finds nothing to do; a second round of releases would show
// up in the cleared log.
TEST_F(MusicPlayerTest, CloseStopsThenReleasesInOrderAndDeletionClosesOnce) {
    auto player = Opened();
    Log().clear();
    player->Close();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Stop", "Release seeking", "Release control", "Release events",
                                               "Release graph"}));
    Log().clear();
    player.reset();
    EXPECT_TRUE(Log().empty()) << "nothing left to close";
    EXPECT_EQ(audio.script.objectsAlive, 0);
}

// The owner may skip Close: the destructor stops the graph first and leaves no object alive.
TEST_F(MusicPlayerTest, DeletionClosesAnOpenPlayer) {
    auto player = Opened();
    Log().clear();
    player.reset();
    EXPECT_EQ(Log().front(), "Stop");
    EXPECT_EQ(audio.script.objectsAlive, 0);
    EXPECT_FALSE(audio.script.running);
}

// `script` is a plain function pointer, so the lambdas given for it cannot capture anything. `log`
// is the full list of calls from opening to deletion. `name` becomes part of the test's name and
// may hold only letters, digits and underscores.
struct OpenFailure {
    const char* name;
    void (*script)(FakeAudioScript&);
    std::vector<std::string> log;
};

class MusicOpenFailureTest : public MusicPlayerTest, public ::testing::WithParamInterface<OpenFailure> {};

// Performs the same operations whatever failed: volume, a poll with a completion waiting, stop,
// run, delete. The log is never cleared, so it also shows how far opening got.
TEST_P(MusicOpenFailureTest, LaterOperationsActOnlyOnWhatExists) {
    GetParam().script(audio.script);
    auto player = Opened();
    player->SetVolume(-2000);
    audio.script.pendingEvents = {EC_COMPLETE};
    player->Poll();
    player->Stop();
    player->Run();
    player.reset();
    EXPECT_EQ(Log(), GetParam().log);
    EXPECT_EQ(audio.script.objectsAlive, 0);
}

// Without a graph nothing follows the first call. Without control there is no volume, Run or Stop,
// yet the completion still seeks. Without events no poll reaches the fake, and without seeking the
// event is freed but no seek follows. A failed render does not end the opening: the graph is still
// run, and the later seek has 0 as its stop position instead of -1. Where "Stop" appears twice,
// the second comes from deletion.
INSTANTIATE_TEST_SUITE_P(
    Steps, MusicOpenFailureTest,
    ::testing::Values(
        OpenFailure{"NoGraph", [](FakeAudioScript& s) { s.createGraphResult = E_FAIL; }, {"CreateFilterGraph"}},
        OpenFailure{"NoControl", [](FakeAudioScript& s) { s.noControl = true; },
                    {"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent", "QueryMediaSeeking",
                     "RenderFile /data/teempo_150.mp3", "GetAvailable", "GetEvent 4", "FreeEventParams 1",
                     "SetPositions 0 1 -1 1", "Release seeking", "Release events", "Release graph"}},
        OpenFailure{"NoEvents", [](FakeAudioScript& s) { s.noEvents = true; },
                    {"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent", "QueryMediaSeeking",
                     "RenderFile /data/teempo_150.mp3", "GetAvailable", "Run", "QueryBasicAudio", "put_Volume -2000",
                     "Release basicAudio", "Stop", "Run", "Stop", "Release seeking", "Release control",
                     "Release graph"}},
        OpenFailure{"NoSeeking", [](FakeAudioScript& s) { s.noSeeking = true; },
                    {"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent", "QueryMediaSeeking",
                     "RenderFile /data/teempo_150.mp3", "Run", "QueryBasicAudio", "put_Volume -2000",
                     "Release basicAudio", "GetEvent 4", "FreeEventParams 1", "Stop", "Run", "Stop",
                     "Release control", "Release events", "Release graph"}},
        OpenFailure{"NotPlayable", [](FakeAudioScript& s) { s.renderResult = VFW_E_UNSUPPORTED_STREAM; },
                    {"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent", "QueryMediaSeeking",
                     "RenderFile /data/teempo_150.mp3", "GetAvailable", "Run", "QueryBasicAudio", "put_Volume -2000",
                     "Release basicAudio", "GetEvent 4", "FreeEventParams 1", "SetPositions 0 1 0 1", "Stop", "Run",
                     "Stop", "Release seeking", "Release control", "Release events", "Release graph"}},
        OpenFailure{"NoBasicAudio", [](FakeAudioScript& s) { s.noBasicAudio = true; },
                    {"CreateFilterGraph", "QueryMediaControl", "QueryMediaEvent", "QueryMediaSeeking",
                     "RenderFile /data/teempo_150.mp3", "GetAvailable", "Run", "QueryBasicAudio", "GetEvent 4",
                     "FreeEventParams 1", "SetPositions 0 1 -1 1", "Stop", "Run", "Stop", "Release seeking",
                     "Release control", "Release events", "Release graph"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The message names both the path that was asked for and the host path it became. Opening still
// returns, and the failure is reported once.
TEST_F(MusicPlayerTest, AFileThatCannotPlayIsSaidOnce) {
    audio.script.renderResult = VFW_E_NOT_FOUND;
    auto player = Opened();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::string("no music: cannot play ") + kFile + " (/data/teempo_150.mp3)");
}

// Only the rendered path matters here, so the player is built without a report callback; the
// failed render has to be survivable without one.
TEST_F(MusicPlayerTest, APathWithNoPlaceOnThisMachineIsRenderedAsNothing) {
    audio.script.renderResult = VFW_E_NOT_FOUND;
    auto player = std::make_unique<MusicPlayer>(&audio, &paths);
    player->Open("D:\\music.mp3");
    EXPECT_EQ(audio.script.renderedPath, "");
}

// The factory answers with a null pointer and one report, so its callers must be ready to have no
// player.
TEST(MusicPlayerFactoryTest, WithoutAnAudioSystemThereIsNoPlayer) {
    std::vector<std::string> reports;
    MusicPlayerFactory factory(nullptr, nullptr, [&](const std::string& l) { reports.push_back(l); });
    EXPECT_EQ(factory.CreateMusicPlayer(), nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"no music: this program plays none"}));
}

}  // namespace

// The music graph playing real MP3 files into a synchronised fakesink: playback after
// Run, the volume, the end of the file as an event and the seek back to the start while
// the graph runs, Stop and Run, and the demo's own music.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/gst/GstAudioPipeline.h"
#include "tests/gstaudio/AudioRig.h"
#include "tests/gstaudio/Mp3Fixtures.h"
#include "tests/gstaudio/SinkProbe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kHundredNsPerSecond = 10'000'000;

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// The highest time stamp among `buffers` from `first` on.
int64_t LatestPts(const std::vector<SinkBuffer>& buffers, size_t first) {
    int64_t latest = -1;
    for (size_t i = first; i < buffers.size(); ++i) latest = std::max(latest, buffers[i].pts);
    return latest;
}

enum class Fixture { Plain, Xing };

const std::string& PathOf(Fixture fixture) {
    return fixture == Fixture::Plain ? TestMp3s().plainMp3 : TestMp3s().xingMp3;
}

class LoopTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(LoopTest, PlaysAfterRunEndsWithCompleteAndStartsOverAfterTheSeekBack) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(PathOf(GetParam())), S_OK);
    int64_t earliest = -5;
    int64_t latest = -5;
    ASSERT_EQ(rig.seeking->GetAvailable(&earliest, &latest), S_OK);
    EXPECT_EQ(earliest, 0);
    // The header tells the length: about a second. Without it the length is known only
    // once the parser got through the frames before the first sound was decoded (in
    // this short file it may have; in the demo's it has not).
    if (GetParam() == Fixture::Plain && latest == kUnknownPosition) {
        std::printf("length not known yet\n");
    } else {
        EXPECT_GT(latest, kHundredNsPerSecond * 9 / 10);
        EXPECT_LT(latest, kHundredNsPerSecond * 12 / 10);
    }
    // Without the header, the seek back as for a length that is not known: no stop.
    int64_t stop = GetParam() == Fixture::Plain ? kUnknownPosition : latest;
    std::printf("%s: latest %lld (100 ns)\n", PathOf(GetParam()).c_str(), static_cast<long long>(latest));

    SinkProbe probe(rig.Pipeline());
    ASSERT_TRUE(probe.Found());
    gboolean sync = FALSE;
    g_object_get(probe.Sink(), "sync", &sync, nullptr);
    EXPECT_TRUE(sync);
    // Paused after RenderFile: nothing is played before Run.
    EXPECT_EQ(StateOf(rig.Pipeline()), GST_STATE_PAUSED);
    EXPECT_EQ(probe.Count(), 0u);

    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_EQ(rig.volume->put_Volume(-2000), S_OK);
    ASSERT_TRUE(probe.WaitForMore(3, 3s));
    const std::vector<SinkBuffer> first = probe.Buffers();
    EXPECT_EQ(first.front().pts, 0);

    ASSERT_EQ(rig.PollEvent(5s), EC_COMPLETE);
    const Clock::time_point complete = Clock::now();
    const std::vector<SinkBuffer> played = probe.Buffers();
    EXPECT_GT(LatestPts(played, 0), static_cast<int64_t>(kFixtureSeconds * 0.9 * GST_SECOND));

    ASSERT_EQ(rig.seeking->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, &stop,
                                        AM_SEEKING_AbsolutePositioning),
              S_OK);
    const size_t before = played.size();
    ASSERT_TRUE(probe.WaitUntil([&](const std::vector<SinkBuffer>& buffers) { return buffers.size() >= before + 3; },
                                3s));
    const std::vector<SinkBuffer> again = probe.Buffers();
    EXPECT_LT(again[before].pts, 100 * GST_MSECOND);
    EXPECT_LT(again[before + 2].pts, 200 * GST_MSECOND);
    EXPECT_GT(again[before + 2].pts, again[before].pts);

    // And once more to the end: the seek back left no stop short of it.
    ASSERT_EQ(rig.PollEvent(5s), EC_COMPLETE);
    const std::vector<SinkBuffer> twice = probe.Buffers();
    EXPECT_GT(LatestPts(twice, before), static_cast<int64_t>(kFixtureSeconds * 0.9 * GST_SECOND));

    const SinkBuffer& last = played.back();
    const Clock::time_point soundEnd = last.arrival + std::chrono::nanoseconds(std::max<int64_t>(last.duration, 0));
    std::printf(
        "restart gap (%s): last buffer before the end arrived %.1f ms before the first after the seek; "
        "silence after its end %.1f ms; EC_COMPLETE fetched %.1f ms after its end\n",
        GetParam() == Fixture::Plain ? "no length header" : "Xing header",
        Milliseconds(again[before].arrival - last.arrival), Milliseconds(again[before].arrival - soundEnd),
        Milliseconds(complete - soundEnd));
    rig.Release();
}

INSTANTIATE_TEST_SUITE_P(Mp3, LoopTest, ::testing::Values(Fixture::Plain, Fixture::Xing), [](const auto& info) {
    return std::string(info.param == Fixture::Plain ? "NoLengthHeader" : "XingHeader");
});

// The stop of the segment the playbin plays now (nanoseconds, -1: none).
int64_t SegmentStop(GstElement* pipeline) {
    GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
    gint64 stop = -2;
    if (gst_element_query(pipeline, query)) gst_query_parse_segment(query, nullptr, nullptr, nullptr, &stop);
    gst_query_unref(query);
    return stop;
}

TEST(GstAudioSeekingTest, AStopAtTheToldLengthOrLaterMeansTheEndOfTheFile) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().xingMp3), S_OK);
    int64_t earliest = 0;
    int64_t latest = kUnknownPosition;
    ASSERT_EQ(rig.seeking->GetAvailable(&earliest, &latest), S_OK);
    ASSERT_GT(latest, 0);
    struct {
        int64_t stop;  // 100 ns
        int64_t segmentStop;  // ns
    } const cases[] = {{latest / 2, latest / 2 * 100}, {latest, -1}, {latest + kHundredNsPerSecond, -1},
                       {kUnknownPosition, -1}, {latest - 1, (latest - 1) * 100}};
    for (const auto& c : cases) {
        int64_t stop = c.stop;
        ASSERT_EQ(rig.seeking->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, &stop,
                                            AM_SEEKING_AbsolutePositioning),
                  S_OK);
        ASSERT_EQ(StateOf(rig.Pipeline()), GST_STATE_PAUSED);  // the seek has completed
        EXPECT_EQ(SegmentStop(rig.Pipeline()), c.segmentStop) << "stop " << c.stop;
    }
    rig.Release();
}

TEST(GstAudioSeekingTest, AStopPositionEndsEarlyAndAnUnknownStopPlaysToTheEndAgain) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().xingMp3), S_OK);
    SinkProbe probe(rig.Pipeline());
    ASSERT_TRUE(probe.Found());
    int64_t start = 0;
    int64_t half = kHundredNsPerSecond / 2;
    ASSERT_EQ(rig.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &half, AM_SEEKING_AbsolutePositioning),
              S_OK);
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_EQ(rig.PollEvent(3s), EC_COMPLETE);
    EXPECT_LT(LatestPts(probe.Buffers(), 0), 600 * GST_MSECOND);

    int64_t end = kUnknownPosition;
    const size_t before = probe.Count();
    ASSERT_EQ(rig.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &end, AM_SEEKING_AbsolutePositioning),
              S_OK);
    ASSERT_EQ(rig.PollEvent(3s), EC_COMPLETE);
    const std::vector<SinkBuffer> buffers = probe.Buffers();
    ASSERT_GT(buffers.size(), before);
    EXPECT_LT(buffers[before].pts, 100 * GST_MSECOND);
    EXPECT_GT(LatestPts(buffers, before), static_cast<int64_t>(kFixtureSeconds * 0.9 * GST_SECOND));
    rig.Release();
}

struct VolumeCase {
    long level;     // hundredths of a decibel
    double linear;  // the volume element's factor
};

class VolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTest, TheVolumeIsTenToTheLevelOverTwoThousand) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().plainMp3), S_OK);
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_EQ(rig.volume->put_Volume(GetParam().level), S_OK);
    GstElement* element = gst_bin_get_by_name(GST_BIN(rig.Pipeline()), GstAudioPipeline::kVolumeName);
    ASSERT_NE(element, nullptr);
    gdouble volume = -1;
    g_object_get(element, "volume", &volume, nullptr);
    gst_object_unref(element);
    EXPECT_NEAR(volume, GetParam().linear, GetParam().linear * 1e-6);
    // Playbin takes it for its own volume (the fakesink has none).
    gdouble playbinVolume = -1;
    g_object_get(rig.Pipeline(), "volume", &playbinVolume, nullptr);
    EXPECT_NEAR(playbinVolume, GetParam().linear, GetParam().linear * 1e-6);
    rig.Release();
}

void PrintTo(const VolumeCase& level, std::ostream* out) { *out << level.level; }

INSTANTIATE_TEST_SUITE_P(Levels, VolumeTest,
                         ::testing::Values(VolumeCase{-2000, 0.1}, VolumeCase{0, 1.0}, VolumeCase{-10000, 1e-5},
                                           VolumeCase{-1000, 0.31622776601683794}, VolumeCase{-6000, 1e-3},
                                           VolumeCase{500, 1.0}, VolumeCase{-20000, 1e-5}));

TEST(GstAudioControlTest, StopHoldsPlaybackAndRunGoesOnFromThere) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().plainMp3), S_OK);
    SinkProbe probe(rig.Pipeline());
    ASSERT_TRUE(probe.Found());
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_TRUE(probe.WaitForMore(4, 3s));

    ASSERT_EQ(rig.control->Stop(), S_OK);
    EXPECT_EQ(StateOf(rig.Pipeline()), GST_STATE_PAUSED);
    std::this_thread::sleep_for(100ms);
    const std::vector<SinkBuffer> stopped = probe.Buffers();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(probe.Count(), stopped.size());
    long code = 0;
    intptr_t param1 = 0;
    intptr_t param2 = 0;
    EXPECT_EQ(rig.events->GetEvent(&code, &param1, &param2, 0), E_ABORT);

    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_TRUE(probe.WaitForMore(3, 3s));
    const std::vector<SinkBuffer> resumed = probe.Buffers();
    // On from where it stopped, not from the start.
    EXPECT_GE(resumed[stopped.size()].pts, stopped.back().pts);
    EXPECT_EQ(rig.PollEvent(5s), EC_COMPLETE);
    rig.Release();
}

TEST(GstAudioControlTest, StopAndRunAfterTheEndStillEndWithComplete) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().xingMp3), S_OK);
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_EQ(rig.PollEvent(5s), EC_COMPLETE);
    ASSERT_EQ(rig.control->Stop(), S_OK);
    ASSERT_EQ(rig.control->Run(), S_OK);
    // The player seeks back when it sees the end: it must see it again after a restart.
    EXPECT_EQ(rig.PollEvent(3s), EC_COMPLETE);
    rig.Release();
}

TEST(GstAudioDemoTest, TheDemoMusicRendersAndPlays) {
    const std::string path = std::string(LUMO_SOURCE_DIR) + "/data/teempo_150.mp3";
    ASSERT_TRUE(std::filesystem::exists(path));
    AudioRig rig;
    ASSERT_EQ(rig.Open(path), S_OK);
    int64_t earliest = -5;
    int64_t latest = -5;
    ASSERT_EQ(rig.seeking->GetAvailable(&earliest, &latest), S_OK);
    EXPECT_EQ(earliest, 0);
    std::printf("demo music: latest %lld (100 ns)\n", static_cast<long long>(latest));
    SinkProbe probe(rig.Pipeline());
    ASSERT_TRUE(probe.Found());
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_TRUE(probe.WaitForMore(3, 3s));
    // The seek back to the start while it plays, as at its end.
    ASSERT_EQ(rig.seeking->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, &latest,
                                        AM_SEEKING_AbsolutePositioning),
              S_OK);
    const size_t before = probe.Count();
    ASSERT_TRUE(probe.WaitForMore(2, 3s));
    EXPECT_LT(probe.Buffers()[before].pts, 100 * GST_MSECOND);
    rig.Release();
}

}  // namespace

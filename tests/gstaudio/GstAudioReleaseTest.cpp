// The end of a music graph: its interfaces share the playbin, which plays on until the
// last of them is released, in whatever order, and then is stopped and freed; with
// GStreamer's leak tracer, nothing of a played graph is left once GStreamer is ended.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "platform/gst/GstAudioGraph.h"
#include "tests/gstaudio/AudioRig.h"
#include "tests/gstaudio/Mp3Fixtures.h"
#include "tests/gstaudio/SinkProbe.h"

namespace {

using namespace std::chrono_literals;

// Names the five interfaces of a rig that can be released on their own, so that an order of
// release can be written down as plain data.
enum class Part { Graph, Control, Events, Seeking, Volume };

// One scenario. The order must name all five parts: one listed twice would leave another
// unreleased, and the playbin would then not reach the NULL state the test expects at the end.
struct ReleaseOrder {
    const char* name;
    bool stopFirst;
    std::array<Part, 5> order;
};

void ReleasePart(AudioRig& rig, Part part) {
    switch (part) {
        case Part::Graph: rig.graph.reset(); break;
        case Part::Control: rig.control.reset(); break;
        case Part::Events: rig.events.reset(); break;
        case Part::Seeking: rig.seeking.reset(); break;
        case Part::Volume: rig.volume.reset(); break;
    }
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would show up as raw bytes in the test's output.
void PrintTo(const ReleaseOrder& order, std::ostream* out) { *out << order.name; }

class ReleaseTest : public ::testing::TestWithParam<ReleaseOrder> {};

TEST_P(ReleaseTest, ThePlaybinPlaysUntilTheLastReleaseThenStopsAndIsFreed) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().plainMp3), S_OK);
    // The extra reference keeps the playbin readable after the rig has dropped its last one, so
    // its state and reference count can still be checked.
    GstElement* pipeline = GST_ELEMENT(gst_object_ref(rig.Pipeline()));
    // The probe takes a reference on the sink, not on the playbin, so it does not disturb the
    // count of 1 checked below, and the sink outlives the playbin for the last look at the
    // buffers.
    SinkProbe probe(pipeline);
    ASSERT_TRUE(probe.Found());
    ASSERT_EQ(rig.control->Run(), S_OK);
    ASSERT_EQ(rig.volume->put_Volume(-2000), S_OK);
    // Two buffers at the sink prove that sound is really flowing before the first release; the
    // state alone would not show it.
    ASSERT_TRUE(probe.WaitForMore(2, 3s));
    if (GetParam().stopFirst) {
        ASSERT_EQ(rig.control->Stop(), S_OK);
    }
    // The state expected until the last release: a stopped graph rests in PAUSED, not in NULL.
    // PlayerOrder stops first, so it expects PAUSED before each of its five releases.
    const GstState playing = GetParam().stopFirst ? GST_STATE_PAUSED : GST_STATE_PLAYING;

    // The check comes before each release, so the pass with i = 4 looks at the playbin when four
    // parts are gone and one alone holds it.
    for (size_t i = 0; i < GetParam().order.size(); ++i) {
        EXPECT_EQ(StateOf(pipeline), playing) << "before release " << i;
        ReleasePart(rig, GetParam().order[i]);
    }
    EXPECT_EQ(StateOf(pipeline), GST_STATE_NULL);
    // Only this test's own reference is left.
    EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline), 1);
    // A streaming thread still at work would add buffers during the pause, so an unchanged count
    // shows that the flow has ended.
    const size_t seen = probe.Count();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe.Count(), seen);
    gst_object_unref(pipeline);
}

using P = Part;
// The orders end with the graph, the volume (twice) and the events, two of them while playing and
// two after a stop. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, ReleaseTest,
    ::testing::Values(
        ReleaseOrder{"PlayerOrder", true, {P::Volume, P::Seeking, P::Control, P::Events, P::Graph}},
        ReleaseOrder{"GraphFirstWhilePlaying", false, {P::Graph, P::Control, P::Events, P::Seeking, P::Volume}},
        ReleaseOrder{"VolumeLastWhilePlaying", false, {P::Seeking, P::Graph, P::Events, P::Control, P::Volume}},
        ReleaseOrder{"EventsLastWhileStopped", true, {P::Control, P::Volume, P::Graph, P::Seeking, P::Events}}),
    [](const auto& info) { return std::string(info.param.name); });

// The helper mode of this program for the leak check. When the variable holds
// "clean:FILE" or "keep:FILE", the program plays FILE to its end and from the start
// again through every interface, stops and releases them in the player's order ("keep"
// holds on to the playbin, a leak on purpose), ends GStreamer, and exits before any
// test runs.
constexpr const char* kHelperVariable = "LUMO_AUDIO_LEAK_HELPER";

// Returns 0 after a full run, and otherwise a number from 2 to 6 that tells which step failed.
// Those early returns skip gst_deinit(), so the log of such a run says nothing about leaks.
int RunLeakHelper(const std::string& task) {
    const size_t colon = task.find(':');
    if (colon == std::string::npos) return 2;
    const bool keep = task.substr(0, colon) == "keep";
    {
        // This scope ends before gst_deinit(), so the system and the options are destroyed too
        // before GStreamer is ended.
        GstAudioOptions options;
        options.sink = "fakesink";
        GstAudioSystem system(options);
        std::unique_ptr<AudioGraph> graph;
        std::unique_ptr<AudioControl> control;
        std::unique_ptr<AudioEvents> events;
        std::unique_ptr<AudioSeeking> seeking;
        std::unique_ptr<BasicAudio> volume;
        if (system.CreateFilterGraph(&graph) != S_OK || graph->QueryMediaControl(&control) != S_OK ||
            graph->QueryMediaEvent(&events) != S_OK || graph->QueryMediaSeeking(&seeking) != S_OK ||
            graph->RenderFile(task.substr(colon + 1)) != S_OK || control->QueryBasicAudio(&volume) != S_OK)
            return 3;
        int64_t earliest = 0;
        int64_t latest = 0;
        // The range read here serves again below as the target of the seek back to the start.
        if (seeking->GetAvailable(&earliest, &latest) != S_OK || control->Run() != S_OK ||
            volume->put_Volume(-2000) != S_OK)
            return 4;
        long code = 0;
        intptr_t param1 = 0;
        intptr_t param2 = 0;
        // Other events may come before the completion, so each one received is freed and the
        // polling goes on, for at most 200 rounds.
        for (int polls = 0; code != EC_COMPLETE && polls < 200; ++polls)
            if (events->GetEvent(&code, &param1, &param2, 50) == S_OK) events->FreeEventParams(code, param1, param2);
        if (code != EC_COMPLETE) return 5;
        if (seeking->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, &latest,
                                  AM_SEEKING_AbsolutePositioning) != S_OK)
            return 6;
        // Gives the second playing time to move data after the seek, so that the stop and the new
        // run below act on a graph in use.
        std::this_thread::sleep_for(200ms);
        control->Stop();
        control->Run();
        std::this_thread::sleep_for(100ms);
        // The reference is never given back, so the playbin outlives every release below. It has
        // to be taken here, while the graph still exists to hand it out.
        if (keep) gst_object_ref(static_cast<GstAudioGraph*>(graph.get())->PipelineForTest());
        control->Stop();
        seeking.reset();
        volume.reset();
        control.reset();
        events.reset();
        graph.reset();
    }
    // The leak tracer writes its list of living objects when GStreamer is ended, so this call
    // makes the records the parent looks for.
    gst_deinit();
    return 0;
}

// Initialised before main(), so the helper never reaches GoogleTest. The helper must not rely on
// globals of other source files that need code to initialise them, as their order is not fixed.
// _Exit leaves without running static destructors or exit handlers.
[[maybe_unused]] const bool kLeakHelperRan = [] {
    if (const char* task = std::getenv(kHelperVariable)) std::_Exit(RunLeakHelper(task));
    return false;
}();

struct HelperRun {
    int exitStatus = -1;
    std::string errors;
};

HelperRun RunHelperWithLeakTracer(const std::string& task) {
    // The real path is needed because g_spawn_sync is called without a flag to search PATH.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    gchar** environment = g_get_environ();
    // g_environ_setenv takes over the array and may move it, so its result has to replace the old
    // pointer each time.
    environment = g_environ_setenv(environment, kHelperVariable, task.c_str(), TRUE);
    environment = g_environ_setenv(environment, "GST_TRACERS", "leaks", TRUE);
    // The tracer's records come out as debug messages of the GST_TRACER category, at level 7. They
    // go to the error output, which is the one captured below, and colour codes are turned off so
    // that the text search finds them.
    environment = g_environ_setenv(environment, "GST_DEBUG", "GST_TRACER:7", TRUE);
    environment = g_environ_setenv(environment, "GST_DEBUG_NO_COLOR", "1", TRUE);
    gchar* argv[] = {const_cast<gchar*>(self.c_str()), nullptr};
    gchar* errors = nullptr;
    gint status = -1;
    HelperRun run;
    GError* error = nullptr;
    if (g_spawn_sync(nullptr, argv, environment, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, &errors,
                     &status, &error)) {
        // A helper killed by a signal has no exit status and gives -1, which the tests' check for
        // 0 rejects.
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.errors = errors ? errors : "";
    } else {
        run.errors = error ? error->message : "cannot start";
    }
    g_clear_error(&error);
    g_free(errors);
    g_strfreev(environment);
    return run;
}

// The leak tracer's records of objects still alive at the end, one line each.
std::vector<std::string> AliveRecords(const std::string& log) {
    // Lines with "format string" are left out even when they match, so they are not counted as
    // living objects.
    std::vector<std::string> records;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("object-alive, type-name=(string)") != std::string::npos &&
            line.find("format string") == std::string::npos)
            records.push_back(line);
    return records;
}

TEST(GstAudioLeakTest, APlayedAndReleasedGraphLeavesNothingBehind) {
    // The tracer finds a playbin held on purpose ...
    const HelperRun kept = RunHelperWithLeakTracer("keep:" + TestMp3s().plainMp3);
    // Checked before the records: a helper that failed early could leave a log without any, which
    // would look like a graph without leaks.
    ASSERT_EQ(kept.exitStatus, 0) << kept.errors;
    const std::vector<std::string> keptAlive = AliveRecords(kept.errors);
    EXPECT_TRUE(std::any_of(keptAlive.begin(), keptAlive.end(),
                            [](const std::string& line) { return line.find("GstPlayBin") != std::string::npos; }))
        << kept.errors;
    // ... and nothing when the graph is released.
    const HelperRun clean = RunHelperWithLeakTracer("clean:" + TestMp3s().plainMp3);
    ASSERT_EQ(clean.exitStatus, 0) << clean.errors;
    EXPECT_EQ(AliveRecords(clean.errors), std::vector<std::string>{});
}

}  // namespace

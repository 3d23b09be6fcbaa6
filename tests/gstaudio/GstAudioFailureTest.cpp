// The music graph where it cannot play: files that are missing or hold no sound, a sink
// that does not exist, wrong arguments, and a graph where nothing happens. Every object
// then fails or does nothing, nothing plays, and releasing is clean.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

#include "platform/CaptureTypes.h"
#include "platform/gst/GstAudioSystem.h"
#include "tests/gstaudio/AudioRig.h"
#include "tests/gstaudio/Mp3Fixtures.h"

namespace {

// One file that cannot be rendered and the error RenderFile must give for it. Paths are member
// pointers because the fixtures are reached only when the test runs, not while the cases are being
// listed.
struct BadFile {
    const char* name;
    std::string Mp3Fixtures::*path;  // null: the empty path
    HRESULT result;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

// After the failed render the interfaces still exist, so each can be called and must answer with
// an error or do nothing.
TEST_P(BadFileTest, RenderFailsAndEveryOtherCallFailsOrDoesNothing) {
    AudioRig rig;
    const std::string path = GetParam().path ? TestMp3s().*GetParam().path : std::string();
    EXPECT_EQ(rig.Open(path), GetParam().result);
    EXPECT_EQ(rig.Pipeline(), nullptr);
    EXPECT_FALSE(rig.reports.empty());

    // Start values no call would give, so the checks below prove that GetAvailable wrote both
    // results even though it failed.
    int64_t earliest = -5;
    int64_t latest = -5;
    EXPECT_EQ(rig.seeking->GetAvailable(&earliest, &latest), VFW_E_WRONG_STATE);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, kUnknownPosition);
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
    EXPECT_EQ(rig.volume->put_Volume(-2000), VFW_E_WRONG_STATE);
    // The arguments are good ones by now: GetAvailable left 0 and kUnknownPosition, which
    // SeekArgumentTest expects to succeed on an open file. The error can therefore only come from
    // the missing file.
    EXPECT_EQ(rig.seeking->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, &latest,
                                        AM_SEEKING_AbsolutePositioning),
              VFW_E_WRONG_STATE);
    long code = -1;
    intptr_t param1 = -1;
    intptr_t param2 = -1;
    // The outputs start at -1 and must come back as 0, so a caller that ignores the result reads
    // no stale event.
    EXPECT_EQ(rig.events->GetEvent(&code, &param1, &param2, 4), E_ABORT);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(param1, 0);
    EXPECT_EQ(param2, 0);
    // Stop succeeds even without a file, and it must not make a following Run work.
    EXPECT_EQ(rig.control->Stop(), S_OK);
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
    rig.Release();
}

// A path that leads to no regular file counts as not found; a file that is there but has no sound
// to play counts as an unsupported stream.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadFile{"Missing", &Mp3Fixtures::missing, VFW_E_NOT_FOUND},
                      BadFile{"EmptyPath", nullptr, VFW_E_NOT_FOUND},
                      BadFile{"Folder", &Mp3Fixtures::folder, VFW_E_NOT_FOUND},
                      BadFile{"Text", &Mp3Fixtures::textMp3, VFW_E_UNSUPPORTED_STREAM},
                      BadFile{"Empty", &Mp3Fixtures::emptyMp3, VFW_E_UNSUPPORTED_STREAM},
                      BadFile{"VideoOnly", &Mp3Fixtures::videoOnly, VFW_E_UNSUPPORTED_STREAM}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses one graph for three renders, bad, good and bad again, to show that neither a failure nor a
// success sticks to it.
TEST(GstAudioFailureTest, AFailedFileLeavesTheGraphReadyForAnother) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().textMp3), VFW_E_UNSUPPORTED_STREAM);
    ASSERT_EQ(rig.graph->RenderFile(TestMp3s().xingMp3), S_OK);
    ASSERT_NE(rig.Pipeline(), nullptr);
    EXPECT_EQ(rig.control->Run(), S_OK);
    EXPECT_EQ(rig.volume->put_Volume(-2000), S_OK);
    // A bad file after a good one drops the good one.
    EXPECT_EQ(rig.graph->RenderFile(TestMp3s().missing), VFW_E_NOT_FOUND);
    EXPECT_EQ(rig.Pipeline(), nullptr);
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
    rig.Release();
}

// The file is a good one here, so E_FAIL comes from the sink, which sets it apart from the errors
// for bad files.
TEST(GstAudioFailureTest, ASinkThatDoesNotExistFailsRenderAndIsReported) {
    AudioRig rig("no-such-sink-element");
    EXPECT_EQ(rig.Open(TestMp3s().xingMp3), E_FAIL);
    EXPECT_EQ(rig.Pipeline(), nullptr);
    // ASSERT, because the next line reads the first report and must not run on an empty list.
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_NE(rig.reports[0].find("no-such-sink-element"), std::string::npos) << rig.reports[0];
    EXPECT_EQ(rig.control->Run(), VFW_E_WRONG_STATE);
    rig.Release();
}

// The factory exists this time; only its setting is wrong, and the report has to name that
// setting.
TEST(GstAudioFailureTest, ASinkSettingItDoesNotHaveFailsRenderAndIsReported) {
    AudioRig rig("fakesink no-such-property=1");
    EXPECT_EQ(rig.Open(TestMp3s().xingMp3), E_FAIL);
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_NE(rig.reports[0].find("no-such-property"), std::string::npos) << rig.reports[0];
    rig.Release();
}

TEST(GstAudioSinkTest, SettingsAfterTheFactoryNameGoToTheSink) {
    // mkstemp replaces the X characters in place and creates the file. Only the unique path is
    // needed, so the descriptor is closed at once.
    char pattern[] = "/tmp/lumo-audio-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The inner scope destroys the rig, and with it the sink writing to the file, before the
        // file is deleted.
        AudioRig rig(std::string("filesink location=") + pattern);
        ASSERT_EQ(rig.Open(TestMp3s().xingMp3), S_OK);
        // Looked up by the name the graph gives its sink. The lookup returns a reference, released
        // below along with the copied location string.
        GstElement* sink = gst_bin_get_by_name(GST_BIN(rig.Pipeline()), "lumo-audio-sink");
        ASSERT_NE(sink, nullptr);
        gchar* location = nullptr;
        g_object_get(sink, "location", &location, nullptr);
        EXPECT_STREQ(location, pattern);
        gboolean sync = FALSE;
        g_object_get(sink, "sync", &sync, nullptr);
        // A filesink does not synchronise by default, so TRUE here was set by the audio graph.
        EXPECT_TRUE(sync) << "a file sink writes in real time, not as fast as it decodes";
        g_free(location);
        gst_object_unref(sink);
        rig.Release();
    }
    ::unlink(pattern);
}

TEST(GstAudioEventsTest, GetEventReturnsAbortWhenNothingHappens) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().plainMp3), S_OK);
    // Paused at the start, and playing: no event comes within the wait.
    for (bool run : {false, true}) {
        if (run) {
            ASSERT_EQ(rig.control->Run(), S_OK);
        }
        long code = -1;
        intptr_t param1 = -1;
        intptr_t param2 = -1;
        // Waits up to 50 ms, far less than the file lasts, so its end cannot come in between.
        EXPECT_EQ(rig.events->GetEvent(&code, &param1, &param2, 50), E_ABORT);
        EXPECT_EQ(code, 0);
        // A wait of 0 only looks and returns at once, with the same result.
        EXPECT_EQ(rig.events->GetEvent(&code, &param1, &param2, 0), E_ABORT);
    }
    long code = 0;
    intptr_t param = 0;
    // Each output pointer is left out in turn while the other two are good, so every one must be
    // checked.
    EXPECT_EQ(rig.events->GetEvent(nullptr, &param, &param, 0), E_POINTER);
    EXPECT_EQ(rig.events->GetEvent(&code, nullptr, &param, 0), E_POINTER);
    EXPECT_EQ(rig.events->GetEvent(&code, &param, nullptr, 0), E_POINTER);
    rig.Release();
}

// One call of SetPositions: the two positions in units of 100 ns, how each is to be taken, and the
// expected result.
struct SeekCase {
    const char* name;
    std::optional<int64_t> current;  // nullopt: a null pointer
    uint32_t currentFlags;
    std::optional<int64_t> stop;
    uint32_t stopFlags;
    HRESULT result;
};

void PrintTo(const SeekCase& seek, std::ostream* out) { *out << seek.name; }

class SeekArgumentTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekArgumentTest, SetPositionsChecksItsArguments) {
    AudioRig rig;
    ASSERT_EQ(rig.Open(TestMp3s().xingMp3), S_OK);
    // Local copies, because SetPositions takes pointers it may write through and the parameter is
    // const. An empty optional is passed as a null pointer.
    std::optional<int64_t> current = GetParam().current;
    std::optional<int64_t> stop = GetParam().stop;
    EXPECT_EQ(rig.seeking->SetPositions(current ? &*current : nullptr, GetParam().currentFlags,
                                        stop ? &*stop : nullptr, GetParam().stopFlags),
              GetParam().result);
    rig.Release();
}

constexpr uint32_t kAbs = AM_SEEKING_AbsolutePositioning;
constexpr uint32_t kNone = AM_SEEKING_NoPositioning;

// 5'000'000 is half a second, so StopBeforeCurrent asks to start at 0.5 s and stop at 0.1 s. A
// null position is fine with kNone but gives E_POINTER with kAbs. INT64_MAX would overflow when
// multiplied by 100 to get nanoseconds, so it has to be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeekArgumentTest,
    ::testing::Values(SeekCase{"StartToEnd", 0, kAbs, kUnknownPosition, kAbs, S_OK},
                      SeekCase{"StartToHalf", 0, kAbs, 5'000'000, kAbs, S_OK},
                      SeekCase{"StartWithoutStop", 0, kAbs, std::nullopt, kNone, S_OK},
                      SeekCase{"StopOnly", std::nullopt, kNone, 5'000'000, kAbs, S_OK},
                      SeekCase{"Nothing", std::nullopt, kNone, std::nullopt, kNone, S_OK},
                      SeekCase{"NullCurrent", std::nullopt, kAbs, kUnknownPosition, kAbs, E_POINTER},
                      SeekCase{"NullStop", 0, kAbs, std::nullopt, kAbs, E_POINTER},
                      SeekCase{"NegativeCurrent", -2, kAbs, kUnknownPosition, kAbs, E_INVALIDARG},
                      SeekCase{"NegativeStop", 0, kAbs, -2, kAbs, E_INVALIDARG},
                      SeekCase{"StopBeforeCurrent", 5'000'000, kAbs, 1'000'000, kAbs, E_INVALIDARG},
                      SeekCase{"HugeCurrent", INT64_MAX, kAbs, kUnknownPosition, kAbs, E_INVALIDARG},
                      SeekCase{"RelativePositioning", 0, 2, kUnknownPosition, kAbs, E_INVALIDARG}),
    [](const auto& info) { return std::string(info.param.name); });

// A value of the environment variable and the sink name that must be read from it; an unset
// variable gives an empty name, not an error.
struct SinkVariableCase {
    const char* name;
    const char* value;  // null: unset
    const char* sink;
};

void PrintTo(const SinkVariableCase& variable, std::ostream* out) { *out << variable.name; }

// The variable belongs to the whole process, so each test puts back what it found; otherwise one
// case would leak into the next.
class SinkFromEnvironmentTest : public ::testing::TestWithParam<SinkVariableCase> {
protected:
    void SetUp() override {
        // Copied, because the pointer from getenv may not survive the setenv in the test.
        if (const char* old = std::getenv(GstAudioSystem::kSinkVariable)) saved = old;
    }
    void TearDown() override {
        if (saved)
            setenv(GstAudioSystem::kSinkVariable, saved->c_str(), 1);
        else
            unsetenv(GstAudioSystem::kSinkVariable);
    }
    // Empty optional when the variable was not set, which differs from set to an empty string: the
    // first is unset again, the second restored.
    std::optional<std::string> saved;
};

TEST_P(SinkFromEnvironmentTest, ReadsTheSinkElementName) {
    if (GetParam().value)
        setenv(GstAudioSystem::kSinkVariable, GetParam().value, 1);
    else
        unsetenv(GstAudioSystem::kSinkVariable);
    EXPECT_EQ(GstAudioSystem::SinkFromEnvironment(), GetParam().sink);
}

// Blanks, tabs and newlines around the name are dropped, so "  fakesink\n" gives "fakesink", and a
// value of nothing but blanks counts as empty.
INSTANTIATE_TEST_SUITE_P(Values, SinkFromEnvironmentTest,
                         ::testing::Values(SinkVariableCase{"Unset", nullptr, ""}, SinkVariableCase{"Empty", "", ""},
                                           SinkVariableCase{"Blank", " \t", ""},
                                           SinkVariableCase{"Name", "fakesink", "fakesink"},
                                           SinkVariableCase{"Padded", "  fakesink\n", "fakesink"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

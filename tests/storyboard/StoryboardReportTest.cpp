// The storyboard's reports for long runs: when they come, the frames drawn by then, and
// the GL objects alive at start-up, during play and at shut-down.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "platform/GraphicsDevice.h"
#include "scene/SceneEngine.h"
#include "tests/support/TempDir.h"
#include "tools/storyboard/Storyboard.h"

// How GoogleTest shows the counts; found next to the type.
void PrintTo(const GlObjectCounts& c, std::ostream* out) {
    *out << "textures " << c.textures << ", buffers " << c.buffers << ", framebuffers " << c.framebuffers
         << ", renderbuffers " << c.renderbuffers << ", shaders " << c.shaders << ", programs " << c.programs;
}

namespace {

using Moment = StoryboardReport::Moment;

// The saver's frame timer: a frame at start-up, then one each period.
constexpr uint64_t kFramePeriodMs = 49;

std::vector<StoryboardReport> Play(StoryboardOptions options, std::function<void(const StoryboardReport&)> also = {}) {
    std::vector<StoryboardReport> reports;
    options.onReport = [&](const StoryboardReport& report) {
        reports.push_back(report);
        if (also) also(report);
    };
    const StoryboardResult result = RunStoryboard(options);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    return reports;
}

StoryboardOptions DemoShow(double seconds, const char* camera) {
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.seconds = seconds;
    options.camera = camera;
    options.seed = 3;
    return options;
}

TEST(StoryboardReportTest, ReportsComeAtTheAskedMomentsWithEveryFrameDrawn) {
    StoryboardOptions options = DemoShow(6, "virtual");
    // Out of order, one moment twice, one after the end.
    options.reportAtMs = {2500, 0, 1000, 9000, 6000, 1000};
    const std::vector<StoryboardReport> reports = Play(options);

    struct Expected {
        Moment moment;
        uint64_t ms;
    };
    const std::vector<Expected> expected = {{Moment::StartUp, 0}, {Moment::Play, 0},    {Moment::Play, 1000},
                                            {Moment::Play, 1000}, {Moment::Play, 2500}, {Moment::Play, 6000},
                                            {Moment::ShutDown, 6000}};
    ASSERT_EQ(reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].moment, expected[i].moment);
        EXPECT_EQ(reports[i].ms, expected[i].ms);
        EXPECT_GT(reports[i].peakRssKib, 0);
        EXPECT_GT(reports[i].rssKib, 0);
        EXPECT_LE(reports[i].rssKib, reports[i].peakRssKib);
    }
    // Every frame is drawn, not only those read: one at start-up, then one a period.
    EXPECT_EQ(reports[0].framesDrawn, 0u);
    for (size_t i = 1; i + 1 < reports.size(); ++i)
        EXPECT_EQ(reports[i].framesDrawn, 1 + reports[i].ms / kFramePeriodMs) << "at " << reports[i].ms;
    EXPECT_EQ(reports.back().framesDrawn, reports[reports.size() - 2].framesDrawn);
}

TEST(StoryboardReportTest, ShutDownLeavesTheStartUpObjects) {
    // With and without the camera: the video quads' buffers and textures come and go too.
    for (const char* camera : {"none", "virtual"}) {
        SCOPED_TRACE(camera);
        StoryboardOptions options = DemoShow(12, camera);
        options.reportAtMs = {11000};
        const std::vector<StoryboardReport> reports = Play(options);
        ASSERT_EQ(reports.size(), 3u);
        const GlObjectCounts& start = reports[0].gl;
        const GlObjectCounts& playing = reports[1].gl;
        // The device's own: the white texture, the frame target, the vertex shader and
        // the program of the one texture-stage set-up the saver uses.
        GlObjectCounts own;
        own.textures = 1;
        own.framebuffers = 1;
        own.renderbuffers = 2;
        own.shaders = 1;
        own.programs = 1;
        EXPECT_EQ(start, own);
        // The bars, the button and the show's pictures (with the camera, the video
        // textures and buffers too) are alive during play, and gone at shut-down.
        EXPECT_GE(playing.textures, start.textures + 4);
        if (std::string(camera) == "virtual") {
            EXPECT_EQ(playing.buffers, 3);
        }
        EXPECT_EQ(reports[2].gl, start);
    }
}

TEST(StoryboardReportTest, AnObjectStillHeldAtShutDownIsCounted) {
    std::ifstream file(LUMO_SOURCE_DIR "/data/white.jpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    StoryboardOptions options = DemoShow(3, "none");
    options.reportAtMs = {1000};
    std::unique_ptr<Texture> held;
    GlObjectCounts whileHeld;
    const std::vector<StoryboardReport> reports = Play(options, [&](const StoryboardReport& report) {
        if (report.moment == Moment::Play) {
            SceneEngine* engine = SceneEngine::Instance();
            ASSERT_TRUE(engine && engine->device);
            ASSERT_EQ(engine->device->CreateTextureFromFileInMemory(bytes.data(), bytes.size(), &held), S_OK);
        } else if (report.moment == Moment::ShutDown) {
            // The device is still there to delete it.
            held.reset();
        }
    });
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].gl.textures, reports[0].gl.textures + 1);
    EXPECT_EQ(reports[2].gl.buffers, reports[0].gl.buffers);
}

// Runs the tool; its standard output and exit status.
std::pair<std::string, int> RunTool(const std::string& arguments) {
    const std::string command = std::string(LUMO_BINARY_DIR) + "/tools/storyboard/lumo-brivane-storyboard " +
                                arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    std::string output;
    char chunk[4096];
    while (const size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The "key=value" fields of each "report" line.
std::vector<std::map<std::string, std::string>> ReportLines(const std::string& output) {
    std::vector<std::map<std::string, std::string>> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != "report") continue;
        std::map<std::string, std::string>& fields = lines.emplace_back();
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
    return lines;
}

TEST(StoryboardReportTest, CommandLinePrintsOneLinePerReport) {
    const auto [output, status] =
        RunTool("--data-dir " LUMO_SOURCE_DIR "/data --seed 3 --seconds 2 --report-at 1.5,0.5");
    ASSERT_EQ(status, 0);
    const auto lines = ReportLines(output);
    ASSERT_EQ(lines.size(), 4u) << output;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"start", "0"}, {"play", "500"}, {"play", "1500"}, {"shutdown", "2000"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].at("moment"), expected[i].first);
        EXPECT_EQ(lines[i].at("ms"), expected[i].second);
        for (const char* key : {"frames", "peak_rss_kib", "rss_kib", "textures", "buffers", "framebuffers",
                                "renderbuffers", "shaders", "programs"})
            EXPECT_EQ(lines[i].count(key), 1u) << key;
    }
    EXPECT_EQ(lines[2].at("frames"), std::to_string(1 + 1500 / kFramePeriodMs));
    EXPECT_EQ(lines[3].at("textures"), lines[0].at("textures"));

    EXPECT_EQ(RunTool("--data-dir " LUMO_SOURCE_DIR "/data --report-at -1").second, 2);
    EXPECT_EQ(RunTool("--data-dir " LUMO_SOURCE_DIR "/data --report-at soon").second, 2);
}

}  // namespace

// The storyboard plays a show on the saver's own core and writes what it shows.
#include "tools/storyboard/Storyboard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

#include "tests/support/TempDir.h"

namespace {

// Parses one JSON value per line. A malformed line makes parse throw, which fails the calling
// test, while a file that cannot be opened just gives an empty list.
std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test must come first: with a longer tail the subtraction would wrap round and
    // compare would throw for a position past the end.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The centre of a traced rectangle.
void Centre(const nlohmann::json& layer, double& x, double& y) {
    // The outputs are cleared because the loop adds to them. Each corner contributes a quarter, so
    // the sum is the centre only for a layer with exactly four vertices.
    x = y = 0;
    for (const auto& v : layer["verts"]) {
        x += v[0].get<double>() / 4;
        y += v[1].get<double>() / 4;
    }
}

TEST(StoryboardTest, DemoShowPlaysEverySceneKind) {
    TempDir out;
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.seconds = 60;
    options.every = 5;
    // A fixed seed keeps the random scene choice the same on each run, which the restart count
    // below relies on.
    options.seed = 3;
    options.outDir = out.Path() + "/frames";
    options.tracePath = out.Path() + "/trace.jsonl";
    const StoryboardResult result = RunStoryboard(options);
    ASSERT_EQ(result.exitCode, 0) << result.message;
    // One tick is 50 ms, so 60 s gives 60000 / 50 = 1200 ticks.
    EXPECT_EQ(result.ticks, 1200);
    // A frame at 0, 5, ... 60 s makes 60 / 5 + 1 = 13, both ends included.
    EXPECT_EQ(result.framesWritten, 13);
    EXPECT_GE(result.framesWithContent, 12);  // the first frame is the closed curtain
    EXPECT_TRUE(std::filesystem::exists(options.outDir + "/storyboard.png"));
    EXPECT_TRUE(std::filesystem::exists(options.outDir + "/frame-100.png"));

    const std::vector<nlohmann::json> trace = ReadTrace(options.tracePath);
    // The trace holds one line per tick. The assertion stops the test here, since the checks below
    // mean little on a short trace.
    ASSERT_EQ(trace.size(), 1200u);
    bool photo = false, camera = false, changed = false;
    std::set<double> tapes;
    int restarts = 0;
    double lastSceneTime = 0;
    for (const auto& line : trace) {
        const double sceneTime = line["sceneTime"].get<double>();
        // Scene time grows within a script and falls back when another one starts, so each drop
        // counts as one switch. Starting from 0 keeps the first line from counting.
        if (sceneTime < lastSceneTime) ++restarts;  // a "continue" or "random" switch
        lastSceneTime = sceneTime;
        for (const auto& layer : line["layers"]) {
            const std::string path = layer["path"];
            // A picture that is loaded into a hidden layer does not count as shown.
            if (!layer["visible"].get<bool>()) continue;
            // These flags latch: one tick with the picture visible is enough. The leading
            // backslash in the tail makes the whole file name match, so "oldsunset.jpg" would not.
            photo = photo || EndsWith(path, "\\sunset.jpg");
            camera = camera || EndsWith(path, "\\live.bmp");
            if (EndsWith(path, "\\tape6.bmp") || EndsWith(path, "\\tape9.bmp") || EndsWith(path, "\\tape12.bmp"))
                tapes.insert(layer["tape"].get<double>());
            if (layer["i"] == 1 && EndsWith(path, "\\sunset.jpg")) {
                // The change scene moves the sunset, from where it is, to the upper right.
                double x, y;
                Centre(layer, x, y);
                // The half-unit tolerance absorbs rounding in the traced vertices. Passing once at
                // any tick is enough, as the layer is elsewhere before and during the move.
                changed = changed || (std::fabs(x - 62) < 0.5 && std::fabs(y - 30) < 0.5);
            }
        }
    }
    EXPECT_TRUE(photo);
    EXPECT_TRUE(camera);
    // The set drops repeats over the ticks, so this demands that each of the three values was seen
    // on a visible tape card and that no other value was.
    EXPECT_EQ(tapes, (std::set<double>{1, 2, 3}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(restarts, 2);  // on to part two, then the randomly chosen finale
}

TEST(StoryboardTest, SameSeedPlaysTheSameShow) {
    TempDir out;
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.seconds = 50;
    options.seed = 11;
    options.width = 400;  // the layout differs, the timeline does not; small frames are quick
    options.height = 300;
    options.tracePath = out.Path() + "/a.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    // Only the trace path changes between the two runs, so any difference in the files comes from
    // the playing itself.
    options.tracePath = out.Path() + "/b.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    std::ifstream a(out.Path() + "/a.jsonl"), b(out.Path() + "/b.jsonl");
    const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
    // Two empty files would compare equal, so the first must be shown to hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// Pictures decoded ahead on a worker, made into textures there by the EGL loader or
// uploaded in bands, give the very same frames as pictures loaded when their block is
// applied.
TEST(StoryboardTest, PrefetchedPicturesDrawTheSameFrames) {
    TempDir out;
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.seconds = 40;
    options.every = 2;
    options.seed = 5;
    // The virtual camera's frames depend on the tick alone, so camera pictures cannot make the
    // three passes differ.
    options.camera = "virtual";
    options.width = 400;  // small frames are quick; the pictures are loaded at full size
    options.height = 300;
    std::map<std::string, std::string> frames[3];
    // Pass 0 loads pictures when their block is applied and is the reference, pass 1 prefetches
    // with the loader, and pass 2 prefetches without it, which leaves the band uploads.
    for (int prefetch = 0; prefetch < 3; ++prefetch) {
        options.prefetchPictures = prefetch >= 1;
        options.pictureLoader = prefetch == 1;
        options.outDir = out.Path() + "/" + std::to_string(prefetch);
        ASSERT_EQ(RunStoryboard(options).exitCode, 0);
        for (const auto& entry : std::filesystem::directory_iterator(options.outDir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Keyed by file name without the folder, so that the same frame of each pass meets
            // under one key.
            frames[prefetch][entry.path().filename().string()] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    ASSERT_EQ(frames[0].size(), 22u);  // 21 frames and the contact sheet
    for (const auto& [name, bytes] : frames[0]) {
        // A frame missing from a later pass is created here as an empty string and so fails as
        // different. Comparing inside EXPECT_TRUE keeps the image bytes out of the failure
        // message.
        EXPECT_TRUE(frames[1][name] == bytes) << name << " differs with the loader";
        EXPECT_TRUE(frames[2][name] == bytes) << name << " differs with band uploads";
    }
}

TEST(StoryboardTest, VirtualCameraFramesFollowTheVirtualClockAndRepeat) {
    TempDir out;
    StoryboardOptions options;
    options.dataDir = LUMO_SOURCE_DIR "/data";
    options.seconds = 40;
    options.seed = 5;
    options.width = 400;
    options.height = 300;
    options.camera = "virtual";
    options.tracePath = out.Path() + "/a.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    const std::vector<nlohmann::json> trace = ReadTrace(options.tracePath);
    ASSERT_EQ(trace.size(), 800u);
    bool liveShown = false, replayShown = false;
    for (const auto& line : trace) {
        // Tick N comes at N x 50 ms; the camera's frame n falls due at n/15 s, so the
        // live texture holds the last frame due before the tick.
        const int64_t ms = line["tick"].get<int64_t>() * 50;
        // Counts up to the last frame due strictly before the tick, with due times cut to whole
        // milliseconds. Tick 2 is at 100 ms: frame 1 is due at 66 and frame 2 at 133, so live is
        // 1. At tick 4 (200 ms) frame 3 is due at exactly 200 and must still wait, so live is 2.
        int64_t live = -1;
        while ((live + 1) * 1000 / 15 < ms) ++live;
        const auto& frames = line["live"]["frames"];
        // Checked before indexing, because reading past the end of a const JSON array is
        // undefined.
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].get<int64_t>(), live) << line["tick"];
        // The two replay textures run 90 and 45 frames behind, 6 s and 3 s at 15 frames a second,
        // and stay on frame 0 until that much has passed. At tick 200 live is 149, so they hold 59
        // and 104.
        EXPECT_EQ(frames[1].get<int64_t>(), std::max<int64_t>(0, live - 90)) << line["tick"];
        EXPECT_EQ(frames[2].get<int64_t>(), std::max<int64_t>(0, live - 45)) << line["tick"];
        liveShown = liveShown || line["live"]["visible"].get<bool>();
        for (const auto& layer : line["layers"]) {
            if (!layer["visible"].get<bool>()) continue;
            EXPECT_FALSE(EndsWith(layer["path"].get<std::string>(), "\\live.bmp")) << "the live picture replaces its card";
            replayShown = replayShown || layer["video"].get<bool>();
        }
    }
    EXPECT_TRUE(liveShown);
    EXPECT_TRUE(replayShown);

    options.tracePath = out.Path() + "/b.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    std::ifstream a(out.Path() + "/a.jsonl"), b(out.Path() + "/b.jsonl");
    const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(first, second);
}

TEST(StoryboardTest, WithoutACameraEveryTextureHoldsNoFrame) {
    TempDir data;
    // The scene asks for the camera effect while the options name no camera, so the -1 entries
    // below are not merely due to a show that has no use for one.
    data.Write("scenescript.txt", "effect=camera\nscript=obj.txt\nend\n");
    data.Write("obj.txt", "set\nlayer=3\nend\n");
    StoryboardOptions options;
    options.dataDir = data.Path();
    options.seconds = 0.2;
    options.tracePath = data.Path() + "/trace.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    for (const auto& line : ReadTrace(options.tracePath))
        EXPECT_EQ(line["live"]["frames"], nlohmann::json::parse("[-1,-1,-1]"));
}

TEST(StoryboardTest, TracePathsAreEscapedJson) {
    TempDir data;
    data.Write("scenescript.txt", "script=obj.txt\nend\n");
    // The first source holds a backslash and quotes, both of which JSON must escape. The second
    // starts with byte 0x83, which cannot begin a UTF-8 character and would make the line
    // unparsable if written raw.
    data.Write("obj.txt", "set\nlayer=3\nsource=sub\\\"q\".bmp\nend\nset\nlayer=4\nsource=\x83\x8B.bmp\nend\n");
    StoryboardOptions options;
    options.dataDir = data.Path();
    options.seconds = 0.1;
    options.tracePath = data.Path() + "/trace.jsonl";
    ASSERT_EQ(RunStoryboard(options).exitCode, 0);
    const std::vector<nlohmann::json> trace = ReadTrace(options.tracePath);
    // 0.1 s is two ticks of 50 ms, numbered from 1, so the last line carries tick 2.
    ASSERT_EQ(trace.size(), 2u);
    std::map<int, std::string> paths;
    for (const auto& layer : trace.back()["layers"]) paths[layer["i"].get<int>()] = layer["path"];
    // Parsing has undone the JSON escapes, so the path must come back with its backslash and
    // quotes intact, behind the folder put before a relative source.
    EXPECT_EQ(paths[3], "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\sub\\\"q\".bmp");
    EXPECT_FALSE(paths[4].empty());  // a CP932 byte is replaced, the line stays JSON
    EXPECT_EQ(trace.back()["tick"], 2);
    EXPECT_EQ(trace.back()["live"]["visible"], false);
}

// Runs the built program through the shell, which splits the arguments at spaces. Returns its exit
// status, or -1 when it did not exit normally, a value no real status (0 to 255) can be mistaken
// for.
int RunTool(const std::string& arguments) {
    const std::string command = std::string(LUMO_BINARY_DIR) + "/tools/storyboard/lumo-brivane-storyboard " +
                                arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoryboardTest, ExitStatus) {
    TempDir data;
    // The smallest show that plays: it lets the first call succeed, so the failures after it come
    // from their arguments and not from the data.
    data.Write("scenescript.txt", "wait=0\nend\n");
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + " --seconds 0.2"), 0);
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + "/none"), 2);
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + " --size 12"), 2);
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + " --camera phone"), 2);
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + " --every 0"), 2);
    // Folders cannot be created under /proc, even by root, so this output folder fails whoever
    // runs the test.
    EXPECT_EQ(RunTool("--data-dir " + data.Path() + " --out /proc/none"), 2);
}

}  // namespace

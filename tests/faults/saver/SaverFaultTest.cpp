// Faults while the whole saver runs: its music file cut short mid-stream, its camera
// failing after 100 frames, and SIGTERM during start-up or while a large picture loads.
// Each time the saver keeps running or ends through its normal shut-down, without a
// crash or a sanitizer report, and its settings file stays whole.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <random>

#include "tests/faults/FileFaults.h"
#include "tests/faults/saver/FaultySaver.h"
#include "tests/image/PictureFixtures.h"

namespace {

namespace fs = std::filesystem;

long long SizeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Waits (up to `limit`) until `condition` holds.
template <typename Condition>
bool WaitUntil(std::chrono::milliseconds limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// ---------------------------------------------------------------------------------------
// The music file cut short while it plays.

struct MusicCut {
    const char* name;
    double keep;  // the part of the file left
};

class SaverMusicFaultTest : public FaultySaverTest, public ::testing::WithParamInterface<MusicCut> {
protected:
    void SetUp() override {
        FaultySaverTest::SetUp();
        audioFile = home.Path() + "/audio.raw";
        audioSink = "filesink location=" + audioFile;
        data.Write("scenescript.txt", "wait = 0\nend\n");
        music = data.Path() + "/teempo_150.mp3";
        fs::copy_file(LUMO_SOURCE_DIR "/data/teempo_150.mp3", music);
    }
    std::string audioFile;
    std::string music;
};

TEST_P(SaverMusicFaultTest, TheSaverPlaysOnAndEndsCleanly) {
    StartWith({"/s", "--data-dir", data.Path(), "--verbose"}, {});
    ASSERT_TRUE(WaitUntil(30s, [&] { return SizeOf(audioFile) > 0; })) << "no music\n" << StandardError();
    const std::string whole = FileFaults::Read(music);
    FileFaults::Write(music, whole.substr(0, static_cast<size_t>(whole.size() * GetParam().keep)));
    // The stream runs into the cut (the sink takes the music as fast as it is decoded,
    // and the player starts it again at its end): the saver keeps running meanwhile.
    const long long before = SizeOf(audioFile);
    WaitUntil(5s, [&] { return SizeOf(audioFile) > before + 4 * static_cast<long long>(whole.size()); });
    EXPECT_TRUE(Running()) << "the saver ended\n" << StandardError();
    EXPECT_EQ(Terminate(), 0) << StandardError();
    ExpectNoReportAndWholeSettings();
}

INSTANTIATE_TEST_SUITE_P(Cuts, SaverMusicFaultTest,
                         ::testing::Values(MusicCut{"AtAThird", 1.0 / 3}, MusicCut{"InItsFirstFrames", 0.004},
                                           MusicCut{"ToNothing", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The camera failing: a device of the tests' own GStreamer plugin whose stream fails
// after 100 frames. The saver finds it through its device monitor like a real camera.
// GStreamer loads only the tests' plugin, those of its core and base packages and the
// video filters (videoflip): all the camera graph uses. No device provider of the
// machine runs, so no real camera is looked at.
constexpr const char* kPluginsLoaded = "lumo-brivane-tests:gstreamer:gst-plugins-base:videofilter";

constexpr const char* kCameraScene = "effect = camera\nscript = cam.txt\nend\n";
constexpr const char* kCameraObject =
    "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

class SaverCameraFaultTest : public FaultySaverTest {
protected:
    void SetUp() override {
        FaultySaverTest::SetUp();
        data.Write("scenescript.txt", kCameraScene);
        data.Write("cam.txt", kCameraObject);
    }
};

TEST_F(SaverCameraFaultTest, ACameraFailingAfter100FramesLeavesTheSaverRunning) {
    StartWith({"/s", "--data-dir", data.Path(), "--camera", "LUMO Failing Camera", "--verbose"},
              {{"GST_PLUGIN_PATH", LUMO_FAULT_PLUGIN_DIR}, {"GST_PLUGIN_LOADING_WHITELIST", kPluginsLoaded}});
    // With --verbose the saver passes on why its camera stopped: the stream error the
    // failing element raises after its 100 frames.
    ASSERT_TRUE(WaitUntil(90s, [&] { return StandardError().find("Failed after iterations") != std::string::npos; }))
        << "the camera never failed\n" << StandardError();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(Running()) << "the saver ended when its camera failed\n" << StandardError();
    EXPECT_EQ(Terminate(), 0) << StandardError();
    ExpectNoReportAndWholeSettings();
}

// ---------------------------------------------------------------------------------------
// SIGTERM at awkward moments: while the saver starts (before and after it can take the
// signal), and while it loads a large JPEG. It ends through its normal shut-down (status
// 0), or, before its handler is in place, by the signal's default action; never by a
// crash, never hanging.

struct EndSignalCase {
    const char* name;
    int delayMs;          // after the start; -1: once the large picture is being read
    bool handlerInPlace;  // the saver surely takes the signal itself by then
};

class SaverEndSignalTest : public FaultySaverTest, public ::testing::WithParamInterface<EndSignalCase> {
protected:
    // A show of large noisy JPEGs, each on a layer of its own, loaded one after another.
    void WriteLargePictureShow() {
        constexpr uint32_t kWidth = 4000, kHeight = 3000;
        std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
        std::mt19937 random(5);
        for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
        const Bytes jpeg = WriteJpeg(kWidth, kHeight, pixels, 95);
        std::string scene, object;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "large" + std::to_string(i);
            data.Write(name + ".jpg", std::string(jpeg.begin(), jpeg.end()));
            data.Write(name + ".txt", "set\nlayer = " + std::to_string(i + 1) + "\nsource = " + name +
                                          ".jpg\nsx = 0\nsy = 0\nswidth = 200\nsheight = 150\nsalpha = 255\nend\n");
            scene += "wait = " + std::to_string(i) + "\neffect = photo\nscript = " + name + ".txt\nend\n";
            pictures.push_back(data.Path() + "/" + name + ".jpg");
        }
        data.Write("scenescript.txt", scene);
    }
    // Whether the saver has one of the large pictures open.
    bool ReadingAPicture() const {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            const fs::path target = fs::read_symlink(fd.path(), ec);
            if (ec) continue;
            for (const std::string& picture : pictures)
                if (target == picture) return true;
        }
        return false;
    }
    std::vector<std::string> pictures;
};

TEST_P(SaverEndSignalTest, TheSaverEndsCleanly) {
    const EndSignalCase& c = GetParam();
    WriteLargePictureShow();
    StartWith({"/s", "--data-dir", data.Path()}, {});
    if (c.delayMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    } else {
        const auto end = std::chrono::steady_clock::now() + 60s;
        bool reading = false;
        while (!reading && std::chrono::steady_clock::now() < end && Running()) {
            reading = ReadingAPicture();
            if (!reading) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(reading) << "the saver never read its pictures\n" << StandardError();
    }
    ASSERT_GT(pid, 0) << "the saver ended before the signal, status " << ended << "\n" << StandardError();
    ::kill(pid, SIGTERM);
    int status = 0;
    std::optional<int> endStatus;
    const auto end = std::chrono::steady_clock::now() + kEndLimit;
    while (!endStatus && std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) endStatus = status;
        else std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(endStatus) << "the saver did not end\n" << StandardError();
    pid = -1;
    if (c.handlerInPlace) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << StandardError();
    } else {
        const bool clean = (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                           (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        EXPECT_TRUE(clean) << "status " << status << "\n" << StandardError();
    }
    ExpectNoReportAndWholeSettings();
}

INSTANTIATE_TEST_SUITE_P(Moments, SaverEndSignalTest,
                         ::testing::Values(EndSignalCase{"AtOnce", 0, false}, EndSignalCase{"After20ms", 20, false},
                                           EndSignalCase{"After100ms", 100, false},
                                           EndSignalCase{"After400ms", 400, false},
                                           EndSignalCase{"WhileALargePictureLoads", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

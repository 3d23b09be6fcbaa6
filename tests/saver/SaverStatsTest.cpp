// --stats: at the end of the saver, one line on how smoothly the frames came.
#include <regex>

#include "tests/saver/IsolatedSaver.h"

namespace {

using SaverStatsTest = IsolatedSaverTest;

TEST_F(SaverStatsTest, TheLastLineSaysHowTheFramesCame) {
    Start({"/s", "--stats", "--data-dir", LUMO_SOURCE_DIR "/data"});
    // Frames were presented: the show is drawn and the screen has changed several times
    // (a busy machine may take long for either; nothing here waits a fixed time).
    std::vector<uint32_t> shot = WaitForPicture(60s);
    ASSERT_FALSE(shot.empty()) << StandardError();
    int changes = 0;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (changes < 6 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        std::vector<uint32_t> next = Shot(412, 309, 200, 150);
        if (Differing(shot, next) > 0) ++changes;
        shot = std::move(next);
    }
    ::kill(pid, SIGTERM);
    ASSERT_EQ(WaitForExit(2s), 0) << StandardError();
    const std::string errors = StandardError();
    const std::regex line(
        R"(stats: frames=(\d+) fps=[0-9.]+ median_ms=([0-9.]+) p95_ms=[0-9.]+ max_ms=[0-9.]+ late=\d+ cpu_ms_per_frame=[0-9.]+\n$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(errors, match, line)) << errors;
    EXPECT_GT(std::stoi(match[1]), 5) << "frames were presented";
    EXPECT_GT(std::stod(match[2]), 0.0);
}

TEST_F(SaverStatsTest, WithoutTheOptionNothingIsSaid) {
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data"});
    std::this_thread::sleep_for(1500ms);
    ::kill(pid, SIGTERM);
    ASSERT_EQ(WaitForExit(2s), 0);
    EXPECT_EQ(StandardError().find("stats:"), std::string::npos) << StandardError();
}

}  // namespace

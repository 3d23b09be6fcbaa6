// --stats: at the end of the saver, one line on how smoothly the frames came.
#include <regex>

#include "tests/saver/IsolatedSaver.h"

namespace {

using SaverStatsTest = IsolatedSaverTest;

TEST_F(SaverStatsTest, TheLastLineSaysHowTheFramesCame) {
    Start({"/s", "--stats", "--data-dir", LUMO_SOURCE_DIR "/data"});
    std::this_thread::sleep_for(3s);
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

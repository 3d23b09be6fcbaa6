// The whole saver plays its music, turned down, into a sink the test watches: a file
// that grows in real time while the saver runs and stops growing when it ends.
#include <sys/stat.h>

#include "tests/saver/IsolatedSaver.h"

namespace {

// Start reads audioSink only when it builds the saver's environment, so SetUp can still put the
// file in place of the silent sink after the base set-up. The tests then follow the sound by the
// file's size alone.
class SaverMusicTest : public IsolatedSaverTest {
protected:
    void SetUp() override {
        IsolatedSaverTest::SetUp();
        audioFile = home.Path() + "/audio.raw";
        audioSink = "filesink location=" + audioFile;
    }
    long long AudioBytes() const {
        struct stat info;
        // A missing file gives -1 and one opened but still empty gives 0, so a caller can tell
        // both from sound that arrived by comparing with 0.
        return ::stat(audioFile.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    }
    // Waits until the audio file holds more than `bytes`.
    bool WaitForAudioBeyond(long long bytes, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (AudioBytes() > bytes) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string audioFile;
};

TEST_F(SaverMusicTest, MusicFlowsWhileTheSaverRunsAndStopsWhenItEnds) {
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data", "--verbose"});
    // Neither a missing file (-1) nor an empty one (0) ends this wait; at least one byte must have
    // been written.
    ASSERT_TRUE(WaitForAudioBeyond(0, 15s)) << "no music reached the sink\n" << StandardError();
    const long long early = AudioBytes();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(WaitForAudioBeyond(early, 5s)) << "the music did not go on";
    ::kill(pid, SIGTERM);
    // The saver must be gone before the size is taken as final; while it ran, the file could still
    // grow.
    ASSERT_EQ(WaitForExit(2s), 0) << StandardError();
    const long long atEnd = AudioBytes();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(AudioBytes(), atEnd) << "music still flowed after the saver ended";
    EXPECT_EQ(StandardError().find("music"), std::string::npos) << StandardError();
}

TEST_F(SaverMusicTest, WithMusicSwitchedOffNothingPlays) {
    home.Write("config/lumo-brivane/settings.ini", "[settings]\nbackground music=0\n");
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data"});
    std::this_thread::sleep_for(3s);
    // No sink file at all (-1) and an empty one (0) both count as silence.
    EXPECT_LE(AudioBytes(), 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
}

TEST_F(SaverMusicTest, WithoutItsMusicFileTheSaverRunsSilentlyAndSaysWhy) {
    // The data folder gets a top script but no music file.
    data.Write("scenescript.txt", "wait = 0\nend\n");
    Start({"/s", "--data-dir", data.Path(), "--verbose"});
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(WaitForExit(0ms), -1) << "the saver ended\n" << StandardError();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
    EXPECT_NE(StandardError().find("no music: cannot play"), std::string::npos) << StandardError();
}

}  // namespace

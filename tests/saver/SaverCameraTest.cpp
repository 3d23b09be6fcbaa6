// The whole saver with the virtual camera on a private X server, in an environment of
// its own: private session bus, no system bus, settings in memory, temporary XDG
// folders. The live picture moves on the screen, and SIGTERM ends the saver cleanly
// with the camera stopped.
#include "tests/saver/IsolatedSaver.h"

namespace {

// A show of one camera scene: the live picture large and still in the middle.
constexpr const char* kScene = "effect = camera\nscript = cam.txt\nend\n";
constexpr const char* kCamera =
    "set\nlayer = 8\nsx = 0\nsy = 0\nex = 0\ney = 0\nswidth = 120\nsheight = 90\nsalpha = 255\ntime = 1\nend\n";

class SaverCameraTest : public IsolatedSaverTest {
protected:
    void SetUp() override {
        IsolatedSaverTest::SetUp();
        data.Write("scenescript.txt", kScene);
        data.Write("cam.txt", kCamera);
    }
    // The middle of the screen, where the live picture would be, is one flat colour.
    void ExpectNoLivePicture() {
        const std::vector<uint32_t> shot = Shot(412, 309, 200, 150);
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(static_cast<size_t>(std::count(shot.begin(), shot.end(), shot[0])), shot.size())
            << "without a camera the live picture is not drawn";
    }
};

TEST_F(SaverCameraTest, TheLivePictureMovesAndSigtermEndsTheSaverWithTheCameraStopped) {
    Start({"/s", "--data-dir", data.Path(), "--camera", "virtual", "--verbose"});
    const std::vector<uint32_t> first = WaitForPicture(15s);
    ASSERT_FALSE(first.empty()) << "no live picture in the middle of the screen\n" << StandardError();
    std::this_thread::sleep_for(700ms);
    const std::vector<uint32_t> second = Shot(412, 309, 200, 150);
    EXPECT_GT(Differing(first, second), first.size() / 20) << "the live picture stood still";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
    const std::string errors = StandardError();
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("camera"), std::string::npos) << errors;
    // The music setting was read from the user's (here: the test's) settings file, and
    // its default stored there.
    std::ifstream file(home.Path() + "/config/lumo-brivane/settings.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("background music=1"), std::string::npos) << text.str();
}

TEST_F(SaverCameraTest, WithoutTheCameraItNamesTheCamerasFoundAndShowsNoLivePicture) {
    Start({"/s", "--data-dir", data.Path(), "--camera", "Nowhere Cam", "--verbose"});
    std::this_thread::sleep_for(3s);
    ExpectNoLivePicture();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
    EXPECT_NE(StandardError().find("no camera"), std::string::npos) << StandardError();
}

// "--camera none": no camera is looked for; the show runs with its placeholders.
TEST_F(SaverCameraTest, CameraNoneLooksForNoCamera) {
    Start({"/s", "--data-dir", data.Path(), "--camera", "none", "--verbose"});
    std::this_thread::sleep_for(3s);
    ExpectNoLivePicture();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(2s), 0);
    // Nothing was enumerated, so no camera was named or reported on.
    EXPECT_EQ(StandardError().find("camera:"), std::string::npos) << StandardError();
    EXPECT_EQ(StandardError().find("cameras found"), std::string::npos) << StandardError();
}

}  // namespace

// The whole saver on a private X server: pictures are made into textures by the EGL
// loader when OpenGL runs on EGL ($SDL_VIDEO_X11_FORCE_EGL=1; nothing said with
// --verbose), or, on GLX (the default on X11) or with $LUMO_BRIVANE_PICTURE_LOADER=bands,
// uploaded on the drawing thread in bands, which --verbose says; the show is drawn
// either way.
#include "tests/saver/IsolatedSaver.h"

namespace {

struct LoaderCase {
    const char* name;
    IsolatedEnvironment::Variables variables;
    bool bands;
};

class SaverPicturesTest : public IsolatedSaverTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(SaverPicturesTest, TheShowIsDrawnAndVerboseSaysWhenPicturesAreUploadedInBands) {
    extraVariables = GetParam().variables;
    Start({"/s", "--data-dir", LUMO_SOURCE_DIR "/data", "--verbose"});
    ASSERT_FALSE(WaitForPicture(15s).empty()) << "nothing drawn\n" << StandardError();
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(5s), 0);
    const std::string errors = StandardError();
    const bool bands = errors.find("pictures are uploaded on the drawing thread in bands") != std::string::npos;
    EXPECT_EQ(bands, GetParam().bands) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Given, SaverPicturesTest,
    ::testing::Values(LoaderCase{"EglLoader", {{"SDL_VIDEO_X11_FORCE_EGL", "1"}}, false},
                      LoaderCase{"TurnedOff",
                                 {{"SDL_VIDEO_X11_FORCE_EGL", "1"}, {"LUMO_BRIVANE_PICTURE_LOADER", "bands"}}, true},
                      LoaderCase{"GlxByDefault", {}, true}),
    [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Runs the scene engine on small object files and checks what reaches its layers. Each test
 * readies the engine, then Apply writes the text to a file and hands it to ApplyObjectFile, and L
 * reads the layer back from the same engine. Layers keep their state from one Apply to the next,
 * and several tests build on that. The effect number decides how the same object text is read: as
 * a photo, a movie, the camera or a change to a running layer.
 */
#include <gtest/gtest.h>

#include "tests/scene/SceneFixture.h"

namespace {

constexpr float kPhoto = 1.0f, kMovie = 2.0f, kCamera = 3.0f, kChange = 4.0f;

class ApplyObjectFileTest : public SceneFixture {
protected:
    // gone.bmp and nothing.txt must stay out of this list: the tests of unusable files count on
    // their absence.
    void SetUp() override {
        SceneFixture::SetUp();
        WriteFile("pic.bmp", "pic\n");
        WriteFile("other.bmp", "other\n");
        WriteFile("Still_1.bmp", "still1\n");
        for (const char* name : {"live.bmp", "tape6.bmp", "tape9.bmp", "tape12.bmp"})
            WriteFile(name, std::string(name) + "\n");
    }
    // Writes `content` as obj.txt and applies it.
    void Apply(const std::string& content, float effect, float offsetX = 0, float offsetY = 0) {
        // The name is the same on each call, so a second Apply in a test needs WriteFile to
        // replace the earlier content. Note the argument order: the effect comes before the
        // offsets here, after them in the engine.
        WriteFile("obj.txt", content);
        engine->ApplyObjectFile(Data("obj.txt"), offsetX, offsetY, effect);
    }
    // A reference, not a copy: tests also advance and alter the layer through it.
    Layer& L(int index) { return engine->LayerAt(index); }
};

TEST_F(ApplyObjectFileTest, PhotoPictureChoice) {
    ReadyEngine();
    // The order matters: object 1 must come before any "source" in the file, and object 3 directly
    // after the one whose picture it takes over.
    Apply(Object(1) + Object(2, "source=pic.bmp\n") + Object(3) + Object(4, "source=\n"), kPhoto);
    EXPECT_EQ(L(1).filePath, Data("tape6.bmp"));  // no "source" yet in this file
    EXPECT_EQ(L(2).filePath, Data("pic.bmp"));
    EXPECT_EQ(L(3).filePath, Data("pic.bmp"));    // the previous object's picture
    // An empty "source" counts as given: the script folder itself, which is no picture.
    EXPECT_EQ(L(4).filePath, std::string(HostPath::kDataDirectory));
    EXPECT_EQ(L(4).texture, nullptr);
    EXPECT_NE(L(2).texture, nullptr);
    // Layer 4 runs too, although it has no texture: an unusable picture does not stop its object.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(L(i).animating, 1) << i;
}

struct TapeCase {
    const char* tape;
    int32_t cameraRunning;
    const char* placeholder;
    int32_t video;
};

class TapeTest : public ApplyObjectFileTest, public ::testing::WithParamInterface<TapeCase> {};

TEST_P(TapeTest, MovieObjectsLoadTheirReplayPlaceholder) {
    SceneEngine& e = ReadyEngine();
    e.cameraRunning = GetParam().cameraRunning;
    // The "source" is there to be ignored: the tape alone picks the picture.
    Apply(Object(5, std::string("tape=") + GetParam().tape + "\nsource=pic.bmp\n"), kMovie);
    EXPECT_EQ(L(5).filePath, Data(GetParam().placeholder));
    EXPECT_EQ(L(5).video, GetParam().video);
    EXPECT_EQ(L(5).animating, 1);
}

// 2.5 is neither cut to 2 nor rounded to 3, which would give tape9.bmp or tape12.bmp; it falls
// back to tape6.bmp. The video flag follows cameraRunning, while the placeholder stays the same.
INSTANTIATE_TEST_SUITE_P(Tapes, TapeTest,
                         ::testing::Values(TapeCase{"1", 0, "tape6.bmp", 0}, TapeCase{"2", 0, "tape9.bmp", 0},
                                           TapeCase{"3", 0, "tape12.bmp", 0}, TapeCase{"2.5", 0, "tape6.bmp", 0},
                                           TapeCase{"1", 1, "tape6.bmp", 1}, TapeCase{"3", 1, "tape12.bmp", 1}));

TEST_F(ApplyObjectFileTest, MovieTapeSelectorIsKeptOnTheLayer) {
    ReadyEngine();
    Apply(Object(5, "tape=3\n"), kMovie);
    EXPECT_EQ(L(5).tapeSelector, 3.0f);
}

TEST_F(ApplyObjectFileTest, CameraObjectWithoutCameraShowsTheLivePlaceholderAndGoesOn) {
    ReadyEngine();
    // Object 7 names a picture and still gets the live placeholder; that it is applied at all
    // shows the file was read on past object 6.
    Apply(Object(6) + Object(7, "source=pic.bmp\n"), kCamera);
    EXPECT_EQ(L(6).filePath, Data("live.bmp"));
    EXPECT_EQ(L(7).filePath, Data("live.bmp"));
    EXPECT_EQ(L(7).animating, 1);
}

TEST_F(ApplyObjectFileTest, CameraObjectWithCameraMovesTheLivePictureAndEndsTheFile) {
    SceneEngine& e = ReadyEngine();
    // The quads must exist before videoQuads[0] is dereferenced below.
    ASSERT_EQ(e.PrepareVideoQuads(), S_OK);
    e.cameraRunning = 1;
    Apply(Object(6, "sx=10\nsy=20\nswidth=40\n") + Object(7), kCamera, 2, 3);
    VideoQuad& live = *e.videoQuads[0];
    EXPECT_EQ(live.visible, 1);
    EXPECT_EQ(live.startX, 12.0f);
    EXPECT_EQ(live.startY, 23.0f);
    EXPECT_EQ(live.depth, 6.0f);
    EXPECT_EQ(L(6).animating, 0);  // the named layer is not touched
    EXPECT_EQ(L(7).animating, 0);  // later objects are never applied
}

TEST_F(ApplyObjectFileTest, LayerNumberChoosesSlotAndDepth) {
    ReadyEngine();
    // The slot is the number cut to 3, not rounded to 4, while the depth keeps the fraction.
    Apply("set\nlayer=3.7\nend\n", kPhoto);
    EXPECT_EQ(L(3).animating, 1);
    EXPECT_EQ(L(3).depth, 3.7f);
}

struct AbandonCase {
    const char* layer;
};

class AbandonTest : public ApplyObjectFileTest, public ::testing::WithParamInterface<AbandonCase> {};

// A layer outside the table stops the file at that object.
TEST_P(AbandonTest, OutOfTableLayerEndsTheFile) {
    ReadyEngine();
    Apply(Object(1) + "set\nlayer=" + GetParam().layer + "\nend\n" + Object(2), kPhoto);
    EXPECT_EQ(L(1).animating, 1);
    EXPECT_EQ(L(2).animating, 0);
}

// 1e39 and -1e39 lie beyond the largest float (about 3.4e38), so they cover overflow as well as a
// plain number out of range.
INSTANTIATE_TEST_SUITE_P(Layers, AbandonTest,
                         ::testing::Values(AbandonCase{"30"}, AbandonCase{"1e39"}, AbandonCase{"-1"},
                                           AbandonCase{"-1e39"}));

TEST_F(ApplyObjectFileTest, ChangeObjectWithoutLayerEndsTheFile) {
    ReadyEngine();
    Apply(Object(1), kPhoto);
    // Had the file gone on past the object without a layer, the second object would have set endX
    // to 9.
    Apply("set\nsx=4\nend\n" + Object(1, "ex=9\n"), kChange);
    EXPECT_EQ(L(1).endX, 0.0f);
}

// Cutting toward zero turns -0.5 into 0, whereas -1 stays outside the table and ends the file.
TEST_F(ApplyObjectFileTest, SmallNegativeLayerIsLayerZero) {
    ReadyEngine();
    Apply("set\nlayer=-0.5\nend\n", kPhoto);
    EXPECT_EQ(L(0).animating, 1);
}

TEST_F(ApplyObjectFileTest, StillIsLoadedEveryTimeAndCarriesOver) {
    ReadyEngine();
    const int before = PicturesLoaded();
    Apply(Object(8, "still=0\nsource=pic.bmp\n"), kPhoto);
    // The file number is the "still" value plus one, so 0 gives Still_1, and it wins over the
    // "source" in the same object.
    EXPECT_EQ(L(8).filePath, "\\Still_1.bmp");
    EXPECT_NE(L(8).texture, nullptr);
    Apply(Object(8, "still=0\nsource=pic.bmp\n"), kPhoto);
    EXPECT_EQ(PicturesLoaded() - before, 2);
    // A movie object on the same layer loads the still again instead of its placeholder.
    Apply(Object(8, "tape=2\n"), kMovie);
    EXPECT_EQ(L(8).filePath, "\\Still_1.bmp");
    // Until a photo object sets the still number below 0.
    Apply(Object(8, "source=pic.bmp\n"), kPhoto);
    EXPECT_EQ(L(8).filePath, Data("pic.bmp"));
}

TEST_F(ApplyObjectFileTest, StillNumberOutsideTheIntegerRangeIsDefined) {
    ReadyEngine();
    Apply(Object(8, "still=1e30\n"), kPhoto);
    // 1e30 fits no 32-bit integer; the expected name is the smallest one, -2147483648, plus the
    // usual one.
    EXPECT_EQ(L(8).filePath, "\\Still_-2147483647.bmp");
}

TEST_F(ApplyObjectFileTest, SamePhotoTwiceIsNotReloaded) {
    ReadyEngine();
    Apply(Object(9, "source=pic.bmp\n"), kPhoto);
    const int before = PicturesLoaded();
    Apply(Object(9, "source=pic.bmp\nsx=5\n"), kPhoto);
    // Only the load is skipped: the object's other values are still taken over.
    EXPECT_EQ(PicturesLoaded(), before);
    EXPECT_EQ(L(9).startX, 5.0f);
    Apply(Object(9, "source=other.bmp\n"), kPhoto);
    EXPECT_EQ(PicturesLoaded(), before + 1);
}

TEST_F(ApplyObjectFileTest, ValuesAndOffsetReachTheLayer) {
    ReadyEngine();
    // The offset (2, 3) is added to both ends: x runs from 10 + 2 to 30 + 2. "ey" is not given, so
    // the end stays at the start's -4 + 3 = -1. The step is 0.05 / time, here 0.05 / 2 = 0.025.
    Apply(Object(10, "sx=10\nsy=-4\nex=30\nswidth=40\nsheight=30\nsalpha=0\nealpha=255\nwait=1\ntime=2\n"), kPhoto,
          2, 3);
    const Layer& l = L(10);
    EXPECT_EQ(l.startX, 12.0f);
    EXPECT_EQ(l.startY, -1.0f);
    EXPECT_EQ(l.endX, 32.0f);
    EXPECT_EQ(l.endY, -1.0f);
    EXPECT_EQ(l.step, 0.025f);
    EXPECT_EQ(l.duration, 2.0);
    EXPECT_EQ(l.wait, 1.0f);
    EXPECT_EQ(l.startAlpha, 0.0f);
    EXPECT_EQ(l.endAlpha, 255.0f);
    EXPECT_EQ(l.mode, 1);
}

TEST_F(ApplyObjectFileTest, ChangeObjectMovesFromWhereTheLayerIs) {
    ReadyEngine();
    Apply(Object(5, "source=pic.bmp\nsx=0\nex=100\nswidth=40\nsalpha=100\nealpha=200\ntime=1\n"), kPhoto);
    for (int tick = 0; tick < 11; ++tick) L(5).Advance();  // t = 0.5 after the 11th tick
    ASSERT_FLOAT_EQ(L(5).t, 0.55f);
    const float x = 50.0f;  // where it was last drawn, at t = 0.5
    // The alpha uses the current t, 0.55, not the 0.5 of the last drawn position: 0.45 * 100 +
    // 0.55 * 200 = 155.
    const float alpha = (1 - L(5).t) * 100.0f + L(5).t * 200.0f;
    const float elapsed = L(5).elapsed;
    // Differs from the layer number, so a depth reset to 5 by the change object would show.
    L(5).depth = 5.5f;
    Apply("set\nlayer=5\nsource=pic.bmp\nex=-20\ntime=2\nend\n", kChange);
    const Layer& l = L(5);
    EXPECT_FLOAT_EQ(l.startX, x);
    EXPECT_EQ(l.endX, -20.0f);
    EXPECT_EQ(l.step, 0.025f);
    EXPECT_FLOAT_EQ(l.startAlpha, alpha);
    EXPECT_EQ(l.endAlpha, 200.0f);  // other end values kept
    EXPECT_EQ(l.depth, 5.5f);       // depth and elapsed wait kept
    EXPECT_EQ(l.elapsed, elapsed);
    EXPECT_EQ(l.t, 0.0f);
    EXPECT_EQ(l.filePath, Data("pic.bmp"));
}

TEST_F(ApplyObjectFileTest, ChangeObjectWithoutSourceOrTime) {
    SceneEngine& e = ReadyEngine();
    e.cameraRunning = 1;
    Apply(Object(5, "tape=1\nsx=7\n"), kMovie);
    EXPECT_EQ(L(5).video, 1);
    Apply("set\nlayer=5\nend\n", kChange);
    EXPECT_EQ(L(5).video, 0);                      // a change object clears the video flag
    EXPECT_EQ(L(5).filePath, Data("tape6.bmp"));  // and without "source" shows tape6
    // Without "time" the layer holds where it is.
    const float x = L(5).startX;
    for (int tick = 0; tick < 100; ++tick) L(5).Advance();
    EXPECT_FLOAT_EQ(L(5).startX, x);
    // A bound rather than zero: t may creep by a vanishing step, as long as the layer does not
    // visibly move.
    EXPECT_LT(L(5).t, 1e-30f);
}

TEST_F(ApplyObjectFileTest, ThirtyBlocksAtMost) {
    ReadyEngine();
    std::string content;
    for (int i = 0; i < 30; ++i) content += "sx=1\nend\n";  // blocks without "set" count too
    // Object 11 is the 31st block here and is dropped; after 29 blocks, below, it is the 30th and
    // is applied.
    content += Object(11);
    Apply(content, kPhoto);
    EXPECT_EQ(L(11).animating, 0);
    content = std::string();
    for (int i = 0; i < 29; ++i) content += "sx=1\nend\n";
    Apply(content + Object(11), kPhoto);
    EXPECT_EQ(L(11).animating, 1);
}

TEST_F(ApplyObjectFileTest, UnclosedBlockIsAppliedThenTheFileEnds) {
    ReadyEngine();
    Apply("set\nlayer=12\n", kPhoto);
    EXPECT_EQ(L(12).animating, 1);
    // 42 lines before "end" are more than one block holds: what was read is applied, and the file
    // stops there although "end" and another object follow. The exact limit is not pinned here.
    std::string longBlock = "set\nlayer=13\n";
    for (int i = 0; i < 40; ++i) longBlock += "sx=2\n";
    Apply(longBlock + "end\n" + Object(14), kPhoto);
    EXPECT_EQ(L(13).animating, 1);
    EXPECT_EQ(L(14).animating, 0);
}

TEST_F(ApplyObjectFileTest, WaitBeforeSetStaysWithItsOwnObject) {
    ReadyEngine();
    Apply("wait=3\nset\nlayer=1\nend\n", kPhoto);
    EXPECT_EQ(L(1).wait, 3.0f);
    EXPECT_EQ(L(2).wait, 0.0f);  // no other layer's delay is written
}

TEST_F(ApplyObjectFileTest, UnusedFilesAreReportedWhenSomeoneListens) {
    std::vector<std::string> lines;
    environment.report = [&lines](const std::string& line) { lines.push_back(line); };
    ReadyEngine();
    engine->ApplyObjectFile(Data("nothing.txt"), 0, 0, kPhoto);
    // Two of the three pictures are unusable; with the missing object file that makes three lines,
    // and pic.bmp adds none.
    Apply(Object(1, "source=gone.bmp\n") + Object(2, "source=D:\\x.bmp\n") + Object(3, "source=pic.bmp\n"), kPhoto);
    // Must be an ASSERT: the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "cannot use the object file " + Data("nothing.txt") + " (" + dataDir + "/nothing.txt)");
    EXPECT_EQ(lines[1], "cannot use the picture " + Data("gone.bmp") + " (" + dataDir + "/gone.bmp)");
    EXPECT_EQ(lines[2], "cannot use the picture D:\\x.bmp (no such place on this machine)");
}

TEST_F(ApplyObjectFileTest, MissingObjectFileAppliesNothing) {
    ReadyEngine();
    engine->ApplyObjectFile(Data("nothing.txt"), 0, 0, kPhoto);
    // The indices must stay inside the layer table; AbandonTest treats 30 as outside it.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(L(i).animating, 0) << i;
}

}  // namespace

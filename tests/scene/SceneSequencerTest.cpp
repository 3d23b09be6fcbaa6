/*
 * Runs scene scripts through the engine and checks which blocks are applied when. LoadSceneScript
 * reads the top script and applies what is due at the start; AdvanceScenes then takes the clock in
 * seconds, applies the blocks that have come due and leaves the due time of the next one, in
 * milliseconds, in nextStepDue. A "continue" or "random" block switches to another script, which
 * restarts the clock and moves scriptDirectory along. The tests write their files first, load,
 * then set the clock by hand, so no real time passes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "tests/scene/SceneFixture.h"

namespace {

class SceneSequencerTest : public SceneFixture {
protected:
    // An engine ready to load, with the top scene script written.
    SceneEngine& Load(const std::string& top, HRESULT expected = S_OK) {
        // The script has to be on disk before LoadSceneScript, which opens it by this fixed name.
        WriteFile("scenescript.txt", top);
        SceneEngine& e = ReadyEngine();
        EXPECT_EQ(e.LoadSceneScript(0), expected);
        return e;
    }
    bool Animating(int layer) { return engine->LayerAt(layer).animating == 1; }
};

// CP932 text: 表 is 0x95 0x5C and ソ is 0x83 0x5C, their second byte a backslash.
const std::string kHyou = "\x95\x5C";
const std::string kSo = "\x83\x5C";

TEST_F(SceneSequencerTest, AScriptWhoseJapaneseNameEndsInABackslashByteKeepsItsFolder) {
    // 表.txt at the top names obj.txt beside it; a byte-wise cut would look in "\x95\".
    WriteFile(HostPath::ToUtf8(kHyou) + ".txt", "script=obj.txt\nend\n");
    WriteFile("obj.txt", Object(4));
    // The switch has no wait, so the load itself follows it and no AdvanceScenes is needed before
    // the checks.
    SceneEngine& e = Load("continue=" + kHyou + ".txt\nend\n");
    EXPECT_EQ(e.scriptDirectory, std::string(HostPath::kDataDirectory));
    EXPECT_TRUE(Animating(4));
}

TEST_F(SceneSequencerTest, AShowInAJapaneseFolderFindsItsFilesThere) {
    // Names on disk are UTF-8 while the script text stays CP932, so each file is created under its
    // converted name and named in the scripts by its raw bytes.
    std::filesystem::create_directories(dataDir + "/" + HostPath::ToUtf8(kSo + "x" + kHyou));
    const std::string folder = kSo + "x" + kHyou;  // ソx表, ending in a 0x5C byte
    WriteFile(HostPath::ToUtf8(folder) + "/next.txt", "script=obj.txt\nend\ncontinue=" + kSo + ".txt\nend\n");
    WriteFile(HostPath::ToUtf8(folder) + "/obj.txt", Object(5));
    WriteFile(HostPath::ToUtf8(folder) + "/" + HostPath::ToUtf8(kSo) + ".txt", "script=last.txt\nend\n");
    WriteFile(HostPath::ToUtf8(folder) + "/last.txt", Object(6));
    // Two 0x5C bytes stand side by side here: the first is the second half of 表, the second is the
    // separator at which the folder must be cut.
    SceneEngine& e = Load("continue=" + folder + "\\next.txt\nend\n");
    EXPECT_EQ(e.scriptDirectory, std::string(HostPath::kDataDirectory) + folder + "\\");
    EXPECT_TRUE(Animating(5));
    double t = 0.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(6)) << "ソ.txt in the same folder leads on to last.txt there";
    EXPECT_EQ(e.scriptDirectory, std::string(HostPath::kDataDirectory) + folder + "\\");
}

TEST(LastBackslashTest, ACharacterOfItsOwnOnly) {
    EXPECT_EQ(HostPath::LastBackslash("C:\\a\\b.txt"), 4u);
    // 表 takes bytes 5 and 6, so the 0x5C at 6 is passed over and the separator at 4 is the answer.
    EXPECT_EQ(HostPath::LastBackslash("C:\\a\\" + kHyou + ".txt"), 4u);
    EXPECT_EQ(HostPath::LastBackslash(kSo), std::string::npos);
    // ソ fills bytes 0 and 1; the backslash after it, at 2, is a character of its own.
    EXPECT_EQ(HostPath::LastBackslash(kSo + "\\"), 2u);
    EXPECT_EQ(HostPath::LastBackslash("C:\\\xE8\xA1\xA8\\x.txt"), 6u) << "UTF-8 text is cut byte by byte";
    EXPECT_EQ(HostPath::LastBackslash("name"), std::string::npos);
    EXPECT_EQ(HostPath::LastBackslash("\x95"), std::string::npos) << "a lead byte at the end stands alone";
}

// Waits count from the start of the script, not from the block before: wait=5 after wait=2 is due
// at 5 s, not at 7 s. With no switch, the caller's clock is left as it was.
TEST_F(SceneSequencerTest, BlocksDueAtZeroTwoAndFive) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2));
    WriteFile("c.txt", Object(3));
    SceneEngine& e = Load("wait=0\nscript=a.txt\nend\nwait=2\nscript=b.txt\nend\nwait=5\nscript=c.txt\nend\n");
    EXPECT_TRUE(Animating(1));
    EXPECT_FALSE(Animating(2));
    EXPECT_EQ(e.nextStepDue, 2000);
    double t = 2.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(2));
    EXPECT_FALSE(Animating(3));
    EXPECT_EQ(e.nextStepDue, 5000);
    t = 5.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(3));
    EXPECT_EQ(e.nextStepDue, 0);
    EXPECT_EQ(t, 5.0);
}

// The block's sx is added to the object's own: 10 + 5 = 15 at load. The first AdvanceScenes
// applies b.txt again with the block's offset gone, so startX is set anew to 10. A nextStepDue of
// 0 after a load therefore does not mean that the next call changes nothing.
TEST_F(SceneSequencerTest, AllBlocksDueAtZeroApplyTheLastOnceMoreWithoutOffset) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2, "sx=10\n"));
    SceneEngine& e = Load("script=a.txt\nend\nscript=b.txt\nsx=5\nend\n");
    EXPECT_TRUE(Animating(1));
    EXPECT_EQ(e.LayerAt(2).startX, 15.0f);
    EXPECT_EQ(e.nextStepDue, 0);
    double t = 0.0;
    e.AdvanceScenes(t);
    EXPECT_EQ(e.LayerAt(2).startX, 10.0f);
    EXPECT_EQ(e.nextStepDue, 0);
}

// Blocks run in file order and are not sorted by wait. The block with wait=3 stays behind the one
// with wait=5; once that is applied at 5 s, 3 s has already passed, so it follows in the same
// call, and the loop stops at the block due at 9 s.
TEST_F(SceneSequencerTest, LaterBlockWithEarlierWaitIsAppliedInTheSameCall) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2));
    SceneEngine& e = Load("wait=5\nscript=a.txt\nend\nwait=3\nscript=b.txt\nend\nwait=9\nscript=a.txt\nend\n");
    EXPECT_FALSE(Animating(1));
    EXPECT_EQ(e.nextStepDue, 5000);
    double t = 5.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(1));
    EXPECT_TRUE(Animating(2));
    EXPECT_EQ(e.nextStepDue, 9000);
}

TEST_F(SceneSequencerTest, ContinueToItselfRestartsTheClockAndFreezesTheOldLayers) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2, "ex=50\ntime=10\n"));
    WriteFile("c.txt", Object(3));
    // The "continue" read right after c is applied is followed at once, whatever its wait.
    SceneEngine& e = Load("script=a.txt\nend\nwait=0.5\nscript=b.txt\nend\nwait=2\nscript=c.txt\nend\n"
                          "wait=9\ncontinue=scenescript.txt\nend\n");
    double t = 0.5;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(2));
    EXPECT_EQ(e.nextStepDue, 2000);
    for (int tick = 0; tick < 15; ++tick) e.AnimationTick();
    const float frozenAt = e.LayerAt(2).t;
    EXPECT_GT(frozenAt, 0.0f);
    t = 2.0;
    // AdvanceScenes takes the clock by reference and sets it to zero on a switch, so a caller must
    // go on counting from the value it gets back.
    e.AdvanceScenes(t);
    EXPECT_EQ(t, 0.0);           // the clock starts over
    EXPECT_TRUE(Animating(1));   // applied again at 0 of the new repetition
    EXPECT_FALSE(Animating(2));  // frozen where it was until its block is due again
    EXPECT_FALSE(Animating(3));
    // No AnimationTick ran between applying c.txt and the freeze, so layer 3 has not been shown
    // yet.
    EXPECT_EQ(e.LayerAt(3).visible, 0);
    for (int tick = 0; tick < 5; ++tick) e.AnimationTick();
    EXPECT_EQ(e.LayerAt(2).t, frozenAt);
    EXPECT_EQ(e.nextStepDue, 500);
    EXPECT_EQ(e.scriptDirectory, std::string(HostPath::kDataDirectory));
}

// All ten entries name the same script, so the result does not depend on the random pick.
// effect=movie survives a switch followed during the load and still governs the object in a.txt.
TEST_F(SceneSequencerTest, RandomAtLoadKeepsTheSwitchBlocksValues) {
    std::string top = "effect=movie\nrandom\n";
    for (int i = 0; i < 10; ++i) top += "two.txt\n";
    WriteFile("two.txt", "script=a.txt\nend\n");
    WriteFile("a.txt", Object(4, "source=pic.bmp\n"));
    WriteFile("pic.bmp", "pic\n");
    SceneEngine& e = Load(top);
    // Shown as a movie object: the replay placeholder, not the picture.
    EXPECT_EQ(e.LayerAt(4).filePath, Data("tape6.bmp"));
    EXPECT_TRUE(Animating(4));
}

// The counterpart of the test above: wait=1 leaves the switch to AdvanceScenes, which drops
// effect=movie, so the object shows its own picture.
TEST_F(SceneSequencerTest, SwitchInAdvanceResetsTheValues) {
    WriteFile("a.txt", Object(4, "source=pic.bmp\n"));
    WriteFile("pic.bmp", "pic\n");
    WriteFile("two.txt", "script=a.txt\nend\n");
    SceneEngine& e = Load("wait=1\neffect=movie\ncontinue=two.txt\nend\n");
    double t = 1.0;
    e.AdvanceScenes(t);
    EXPECT_EQ(e.LayerAt(4).filePath, Data("pic.bmp"));
}

TEST_F(SceneSequencerTest, SwitchToAScriptThatSwitchesAgainIsFollowedAtOnce) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2));
    WriteFile("two.txt", "continue=three.txt\nend\n");
    WriteFile("three.txt", "script=b.txt\nend\nwait=4\nscript=a.txt\nend\n");
    SceneEngine& e = Load("wait=1\ncontinue=two.txt\nend\n");
    double t = 1.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(2));
    EXPECT_EQ(t, 0.0);
    // Counted from the start of three.txt, since the clock went back to zero with the switches.
    EXPECT_EQ(e.nextStepDue, 4000);
}

// The script leads back to itself at time zero and would never end. still.txt loads a picture when
// applied, so the number of pictures loaded shows how far each call went before its limit stopped
// it. The load and AdvanceScenes have separate limits, and the exact counts here must change along
// with them.
TEST_F(SceneSequencerTest, PassLimitsCutEndlessSwitchChains) {
    WriteFile("still.txt", Object(1, "still=0\n"));
    WriteFile("Still_1.bmp", "still\n");
    WriteFile("scenescript.txt", "script=still.txt\nend\ncontinue=scenescript.txt\nend\n");
    SceneEngine& e = ReadyEngine();
    const int before = PicturesLoaded();
    ASSERT_EQ(e.LoadSceneScript(0), S_OK);
    EXPECT_EQ(PicturesLoaded() - before, 202);
    EXPECT_EQ(e.nextStepDue, 0);
    const int afterLoad = PicturesLoaded();
    double t = 0.0;
    e.AdvanceScenes(t);
    EXPECT_EQ(PicturesLoaded() - afterLoad, 2001);
    EXPECT_EQ(e.nextStepDue, 0);
}

// A failed switch must leave the running show alone: the clock keeps its 2.0 and layer 1 goes on
// moving. Clock and layers may therefore be touched only once the new script is known to open.
TEST_F(SceneSequencerTest, ContinueToAMissingScriptEndsTheTimelineAndLeavesTheLayers) {
    WriteFile("a.txt", Object(1, "time=10\nex=50\n"));
    SceneEngine& e = Load("script=a.txt\nend\nwait=2\ncontinue=gone.txt\nend\n");
    double t = 2.0;
    e.AdvanceScenes(t);
    EXPECT_EQ(e.nextStepDue, 0);
    EXPECT_EQ(t, 2.0);
    EXPECT_TRUE(Animating(1));
}

TEST_F(SceneSequencerTest, BlockNotYetDueWaitsForTheRestOfItsTime) {
    WriteFile("a.txt", Object(1));
    WriteFile("b.txt", Object(2));
    SceneEngine& e = Load("script=a.txt\nend\nwait=2.5\nscript=b.txt\nend\n");
    EXPECT_EQ(e.nextStepDue, 2500);
    double t = 2.45;  // 2.46 < 2.5: not due yet
    e.AdvanceScenes(t);
    EXPECT_FALSE(Animating(2));
    // The due time stays absolute; it is not reduced to the 50 ms that remain.
    EXPECT_EQ(e.nextStepDue, 2500);
    t = 2.5;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(2));
}

TEST_F(SceneSequencerTest, MissingTopScriptFailsTheLoad) {
    SceneEngine& e = ReadyEngine();
    EXPECT_EQ(e.LoadSceneScript(0), E_FAIL);
}

TEST_F(SceneSequencerTest, ViewFailureIsReturnedBeforeTheScriptIsOpened) {
    WriteFile("a.txt", Object(1));
    WriteFile("scenescript.txt", "script=a.txt\nend\n");
    SceneEngine& e = ReadyEngine();
    // The script exists and is valid, so the error can come only from setting the view transform,
    // and the load must pass on that very code.
    Script().transformResults[D3DTS_VIEW] = E_INVALIDARG;
    EXPECT_EQ(e.LoadSceneScript(0), E_INVALIDARG);
    EXPECT_FALSE(Animating(1));
    // The first scene tick then finds an empty pending block and ends the timeline.
    double t = 0.0;
    e.AdvanceScenes(t);
    EXPECT_EQ(e.nextStepDue, 0);
    EXPECT_FALSE(Animating(1));
}

// The load applies blocks due at zero but leaves a negative wait pending, with its negative due
// time in nextStepDue. The first AdvanceScenes, even at 0, is past it and applies the block.
TEST_F(SceneSequencerTest, NegativeWaitAtStartIsDueAtOnce) {
    WriteFile("a.txt", Object(1));
    SceneEngine& e = Load("wait=-2\nscript=a.txt\nend\n");
    EXPECT_FALSE(Animating(1));
    EXPECT_EQ(e.nextStepDue, -2000);
    double t = 0.0;
    e.AdvanceScenes(t);
    EXPECT_TRUE(Animating(1));
}

struct DueCase {
    float wait;
    int32_t ms;
};

class DueMillisecondsTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueMillisecondsTest, TruncatesTheSinglePrecisionWait) {
    EXPECT_EQ(SceneEngine::DueMilliseconds(GetParam().wait), GetParam().ms);
}

// 2.3f is slightly below 2.3, about 2.29999995, so the product is 2299.99995 and is cut to 2299;
// multiplied in single precision it would round to 2300. Values beyond int32_t stop at its limits
// and NaN gives 0, which has to be settled before the cast, because converting an out-of-range
// float to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P(Waits, DueMillisecondsTest,
                         ::testing::Values(DueCase{2.3f, 2299}, DueCase{2.5f, 2500}, DueCase{0.0f, 0},
                                           DueCase{-1.5f, -1500}, DueCase{1e30f, INT32_MAX},
                                           DueCase{-1e30f, INT32_MIN},
                                           DueCase{std::numeric_limits<float>::infinity(), INT32_MAX},
                                           DueCase{std::numeric_limits<float>::quiet_NaN(), 0}));

}  // namespace

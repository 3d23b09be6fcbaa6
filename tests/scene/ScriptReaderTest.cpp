/*
 * Checks the script reader from raw bytes up to whole blocks, each time on a real temporary file.
 * The first tests cover how ReadLine splits a file into lines; the next ones cover
 * ParseObjectBlock and ParseSceneBlock, which read on from the current file position until "end",
 * the end of the file or a limit on counted lines. Results land in the reader's public fields,
 * which keep their values between blocks unless something resets them, so many tests parse two
 * blocks in a row or call a reset first. The last test feeds pseudo-random bytes to both parsers.
 */
#include "scene/ScriptReader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/support/TempDir.h"

namespace {

// Gives the bit pattern, so an angle check demands exactly one float, down to the last bit.
// Copying with memcpy is defined behaviour, whereas reading the float through a cast pointer would
// break the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A reader on a file holding `text`.
class ReaderFixture {
public:
    explicit ReaderFixture(const std::string& text) : path_(dir_.Write("script.txt", text)) {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(reader.OpenHostFile(path_));
    }
    ScriptReader reader;

private:
    // Must stay declared before path_: members are built in declaration order, and the initialiser
    // of path_ calls dir_.Write.
    TempDir dir_;
    std::string path_;
};

std::vector<std::string> AllLines(const std::string& text) {
    ReaderFixture f(text);
    std::vector<std::string> lines;
    std::string line;
    while (f.reader.ReadLine(line)) lines.push_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
    // A std::string so that a case can hold a NUL byte. The last case passes its length, 15,
    // because the constructor taking only a literal would stop at the NUL; its first line is
    // expected to end there, as "sx=5".
    std::string bytes;
    Lines lines;
};

class ReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTest, SplitsLinesAsTextModeDoes) { EXPECT_EQ(AllLines(GetParam().bytes), GetParam().lines); }

// The literal "\x1A" is kept apart from "a\n" because a hex escape takes in every hex digit that
// follows, and "a" is one.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLineTest,
    ::testing::Values(LineCase{"a\nb\n", Lines{"a", "b"}}, LineCase{"a\r\nb\r\n", Lines{"a", "b"}},
                      LineCase{"a\nlast", Lines{"a", "last"}},               // last line without an end
                      LineCase{"a\rb\n", Lines{"a\rb"}},                     // a lone CR is text
                      LineCase{"end\r\r\n", Lines{"end\r"}},                 // CR CR LF keeps one CR
                      LineCase{"x\r", Lines{"x\r"}},
                      LineCase{"a\nb\x1A\nc\n", Lines{"a", "b"}},            // Ctrl-Z ends the file
                      LineCase{"\x1A" "a\n", Lines{}}, LineCase{"", Lines{}},
                      LineCase{"\n\n", Lines{"", ""}},
                      LineCase{std::string("sx=5\0junk\nsy=3\n", 15), Lines{"sx=5", "sy=3"}}));

TEST(ReadLineTest, NoFileMeansEndOfFile) {
    ScriptReader reader;
    // Filled beforehand to show that a failed read empties the string instead of leaving the old
    // text in it.
    std::string line = "left over";
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(line.empty());
    bool exhausted = false;
    EXPECT_FALSE(reader.ParseSceneBlock(exhausted));
    EXPECT_TRUE(exhausted);
    EXPECT_FALSE(reader.ParseObjectBlock(exhausted));
    EXPECT_TRUE(exhausted);
}

TEST(ReadLineTest, TenMegabyteLineIsOneLine) {
    const std::string longLine(10 * 1024 * 1024, 'x');
    const Lines lines = AllLines("sx=1\n" + longLine + "\nsy=2\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), longLine.size());
}

// One object block read after ResetToDefaults (or ResetToKeep).
ScriptReader& ParseObject(ReaderFixture& f, bool keep, bool& exhausted, bool& set) {
    // The choice matters for start values such as sx: after ResetToDefaults they are also copied
    // to their end values, after ResetToKeep they are not.
    if (keep) f.reader.ResetToKeep();
    else f.reader.ResetToDefaults();
    // Two separate answers: the return value says whether the block had a "set" line, and
    // exhausted says whether reading stopped without meeting "end".
    set = f.reader.ParseObjectBlock(exhausted);
    return f.reader;
}

struct FieldCase {
    std::string text;
    bool keep;
    // A pointer to member lets each row name the field it checks, so the same text can be tried
    // once for sx and once for ex.
    float ScriptReader::*field;
    float expected;
};

class ObjectFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ObjectFieldTest, LineSetsField) {
    const FieldCase& c = GetParam();
    ReaderFixture f(c.text);
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, c.keep, exhausted, set);
    EXPECT_EQ(r.*(c.field), c.expected) << c.text;
}

// Spaces and the part after # are dropped before the number is read, so "SX = 1 2 . 5 # left"
// gives 12.5. Lines act in order: "sx=3" then "ex=7" leaves ex at 7, but "ex=7" then "sx=3"
// overwrites it with 3. A key without a value, or with text that is no number, sets 0 rather than
// leaving the earlier value.
INSTANTIATE_TEST_SUITE_P(
    Lines, ObjectFieldTest,
    ::testing::Values(
        FieldCase{"SX = 1 2 . 5 # left\nend\n", false, &ScriptReader::sx, 12.5f},
        FieldCase{"SX = 1 2 . 5 # left\nend\n", false, &ScriptReader::ex, 12.5f},
        FieldCase{"sx=5\n#sx=6\nend\n", false, &ScriptReader::sx, 5.0f},
        FieldCase{"sx=5\nsx\nend\n", false, &ScriptReader::sx, 0.0f},
        FieldCase{"sx=abc\nend\n", false, &ScriptReader::sx, 0.0f},
        FieldCase{"sx=1e2\nend\n", false, &ScriptReader::sx, 100.0f},
        FieldCase{"sx=7km\nend\n", false, &ScriptReader::sx, 7.0f},
        FieldCase{"sx=3\nex=7\nend\n", false, &ScriptReader::ex, 7.0f},
        FieldCase{"ex=7\nsx=3\nend\n", false, &ScriptReader::ex, 3.0f},
        FieldCase{"sx=3\nend\n", true, &ScriptReader::sx, 3.0f},
        FieldCase{"sx=3\nend\n", true, &ScriptReader::ex, FLT_MAX},
        FieldCase{"swidth=40\nend\n", false, &ScriptReader::ewidth, 40.0f},
        FieldCase{"sheight=30\neheight=5\nend\n", false, &ScriptReader::eheight, 5.0f},
        FieldCase{"salpha=0\nend\n", false, &ScriptReader::ealpha, 0.0f},
        FieldCase{"sred=1\nend\n", false, &ScriptReader::ered, 1.0f},
        FieldCase{"sgreen=2\nend\n", false, &ScriptReader::egreen, 2.0f},
        FieldCase{"sblue=3\nend\n", false, &ScriptReader::eblue, 3.0f},
        FieldCase{"sblue=3\nend\n", true, &ScriptReader::eblue, FLT_MAX},
        FieldCase{"SWIDTH=4\nend\n", false, &ScriptReader::swidth, 4.0f},
        FieldCase{"LaYeR=3.7\nend\n", false, &ScriptReader::layer, 3.7f},
        FieldCase{"tape=3\nend\n", false, &ScriptReader::tape, 3.0f},
        FieldCase{"still=0\nend\n", false, &ScriptReader::still, 0.0f},
        FieldCase{"wait=1.5\nend\n", false, &ScriptReader::wait, 1.5f},
        FieldCase{"sx=1e39\nend\n", false, &ScriptReader::sx, std::numeric_limits<float>::infinity()},
        FieldCase{"sx=nan\nend\n", false, &ScriptReader::sx, 0.0f},
        FieldCase{"sx=5\nunknown=1\nend\n", false, &ScriptReader::sx, 5.0f}));

TEST(ObjectBlockTest, AnglesAreStoredInRadians) {
    ReaderFixture f("srot=90\nend\nerot=-180\nend\n");
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    // 90 degrees is half of pi, 1.5707963 as a float.
    EXPECT_EQ(Bits(r.srot), Bits(1.57079637f));
    EXPECT_EQ(Bits(r.erot), Bits(1.57079637f));  // copied to the end
    // The second block is read without a reset in between and holds only "erot", here -180
    // degrees, which is minus pi.
    r.ParseObjectBlock(exhausted);
    EXPECT_EQ(Bits(r.erot), Bits(-3.14159274f));
}

TEST(ObjectBlockTest, TimeKeepsDoublePrecision) {
    ReaderFixture f("time=0.1\nend\n");
    bool exhausted = false, set = false;
    // 0.1 has no exact binary form, and the nearest float widened to double differs from the
    // nearest double. The comparison therefore fails if the value passes through a float on its
    // way.
    EXPECT_EQ(ParseObject(f, false, exhausted, set).time, 0.1);
}

TEST(ObjectBlockTest, SpacesInsideFileNamesDisappear) {
    ReaderFixture f("source = my pic .bmp\nset\nend\n");
    // Starts at true so that the test sees the parser clear it when "end" is met.
    bool exhausted = true, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    EXPECT_EQ(r.name, "mypic.bmp");
    EXPECT_TRUE(set);
    EXPECT_FALSE(exhausted);
}

TEST(ObjectBlockTest, ValueKeepsEverythingAfterTheFirstEquals) {
    ReaderFixture f("source=a=b.bmp\nend\n");
    bool exhausted = false, set = false;
    EXPECT_EQ(ParseObject(f, false, exhausted, set).name, "a=b.bmp");
}

TEST(ObjectBlockTest, WithoutSetReturnsFalseEvenWhenClosed) {
    ReaderFixture f("sx=1\nend\n");
    // Both flags start at the opposite of what is expected, so a parser that left them alone would
    // fail.
    bool exhausted = true, set = true;
    ParseObject(f, false, exhausted, set);
    EXPECT_FALSE(set);
    EXPECT_FALSE(exhausted);
}

TEST(ObjectBlockTest, EndWithTrailingCrIsNotEnd) {
    // Splitting takes one CR off each "\r\r\n" and leaves the other in the line. The number in
    // "sx=5\r" still reads as 5, but "end\r" no longer equals "end", so the block runs on to the
    // end of the file.
    ReaderFixture f("set\nsx=5\r\r\nend\r\r\nsy=2\n");
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    EXPECT_EQ(r.sx, 5.0f);
    EXPECT_EQ(r.sy, 2.0f);  // reading went on past "end\r"
    EXPECT_TRUE(exhausted);
}

// An object block reads at most forty lines, its "end" included. With 39 layer lines "end" is the
// fortieth and closes the block; with 40 it is left unread for the next call; with 45 reading
// stops after "layer=40" and the next line is "layer=41".
struct BudgetCase {
    int lines;       // "layer=N" lines before the "end"
    bool exhausted;  // block not closed by "end"
    float layer;     // the last layer line read
    std::string next;  // what the next ReadLine gives
};

class ObjectBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(ObjectBudgetTest, FortyCountedLines) {
    const BudgetCase& c = GetParam();
    std::string text;
    for (int i = 1; i <= c.lines; ++i) text += "layer=" + std::to_string(i) + "\n";
    text += "end\nafter\n";
    ReaderFixture f(text);
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    EXPECT_EQ(exhausted, c.exhausted);
    EXPECT_EQ(r.layer, c.layer);
    std::string next;
    ASSERT_TRUE(r.ReadLine(next));
    EXPECT_EQ(next, c.next);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ObjectBudgetTest,
                         ::testing::Values(BudgetCase{39, false, 39, "after"}, BudgetCase{40, true, 40, "end"},
                                           BudgetCase{45, true, 40, "layer=41"}));

TEST(ObjectBlockTest, CommentsAndBlankLinesCountAgainstTheBudget) {
    std::string text;
    // Twenty rounds of two lines use up all forty, so "sx=9" is the forty-first line and sx keeps
    // its default of 0.
    for (int i = 0; i < 20; ++i) text += "# comment\n\n";
    text += "sx=9\nend\n";
    ReaderFixture f(text);
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    EXPECT_TRUE(exhausted);
    EXPECT_EQ(r.sx, 0.0f);
}

TEST(ResetTest, ResetToKeepMarksEveryValueButStillAndName) {
    // Gives still the value 4, which differs from its default of -1, so that its survival through
    // ResetToKeep can be seen.
    ReaderFixture f("still=4\nsource=a.bmp\nset\nend\n");
    bool exhausted = false, set = false;
    ScriptReader& r = ParseObject(f, false, exhausted, set);
    r.ResetToKeep();
    // FLT_MAX is the marker for a value to be kept. A field left out of this reset would hold an
    // ordinary number and look like one the script had set.
    for (float v : {r.tape, r.erot, r.srot, r.sblue, r.sgreen, r.sred, r.eblue, r.egreen, r.ered, r.ealpha,
                    r.eheight, r.ewidth, r.salpha, r.layer, r.sheight, r.swidth, r.ey, r.ex, r.sy, r.sx, r.wait})
        EXPECT_EQ(v, FLT_MAX);
    EXPECT_EQ(r.time, static_cast<double>(FLT_MAX));
    // 4 is also what "effect=change" gives in the table of effect words.
    EXPECT_EQ(r.effect, 4.0f);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.still, 4.0f);
    EXPECT_EQ(r.name, "a.bmp");
    // The other reset does bring still back to its default, but it leaves the name alone too.
    r.ResetToDefaults();
    EXPECT_EQ(r.still, -1.0f);
    EXPECT_EQ(r.name, "a.bmp");
    EXPECT_EQ(r.effect, 1.0f);
    EXPECT_EQ(r.sred, 255.0f);
    EXPECT_EQ(r.swidth, 10.0f);
    EXPECT_EQ(r.time, 0.0);
}

struct EffectCase {
    std::string value;
    float effect;
};

class EffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectTest, WordGivesSceneKind) {
    // The first block sets effect to 4, so a later unknown or empty word must actively put it back
    // to 1; merely ignoring the word would leave 4 and fail.
    ReaderFixture f("effect=change\nend\neffect=" + GetParam().value + "\nend\n");
    bool exhausted = false;
    f.reader.ParseSceneBlock(exhausted);
    f.reader.ParseSceneBlock(exhausted);
    EXPECT_EQ(f.reader.effect, GetParam().effect);
}

INSTANTIATE_TEST_SUITE_P(Words, EffectTest,
                         ::testing::Values(EffectCase{"photo", 1}, EffectCase{"Movie", 2}, EffectCase{"MOVIE", 2},
                                           EffectCase{"camera", 3}, EffectCase{"Change", 4}, EffectCase{"", 1},
                                           EffectCase{"video", 1}, EffectCase{"movies", 1},
                                           EffectCase{"mo vie", 2}));

TEST(SceneBlockTest, ContinueThenScriptSwitchesToTheScript) {
    ReaderFixture f("continue=a.txt\nscript=b.txt\nend\n");
    bool exhausted = true;
    // The next test has a "script" line without "continue" and gets false, so the true here is
    // owed to "continue". The name is that of the later "script" line.
    EXPECT_TRUE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(f.reader.name, "b.txt");
}

TEST(SceneBlockTest, OffsetsRestartWhileOtherValuesCarryOver) {
    ReaderFixture f("wait=1\neffect=movie\nscript=x.txt\nsx=5\nsy=6\ntime=3\nend\nsy=2\nend\n");
    bool exhausted = true;
    EXPECT_FALSE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_EQ(f.reader.sx, 5.0f);
    EXPECT_FALSE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(f.reader.wait, 1.0f);
    EXPECT_EQ(f.reader.effect, 2.0f);
    EXPECT_EQ(f.reader.name, "x.txt");
    EXPECT_EQ(f.reader.time, 3.0);
    // The second block has no "sx" line, yet sx is 0 again rather than 5: the scene offsets
    // restart with each block, while wait, effect, name and time stay as the first block left
    // them.
    EXPECT_EQ(f.reader.sx, 0.0f);
    EXPECT_EQ(f.reader.sy, 2.0f);
}

TEST(SceneBlockTest, ScenetimeSetsWaitAndSceneOffsetsDoNotCopy) {
    ReaderFixture f("scenetime=2.5\nsx=4\nend\n");
    bool exhausted = true;
    f.reader.ParseSceneBlock(exhausted);
    EXPECT_EQ(f.reader.wait, 2.5f);
    EXPECT_EQ(f.reader.sx, 4.0f);
    // In an object block after ResetToDefaults, "sx=4" would also set ex; in a scene block ex
    // stays 0.
    EXPECT_EQ(f.reader.ex, 0.0f);
}

// Repeats the expected draw with the C library's own generator, because the sequence for a given
// seed differs between libraries and cannot be written down as a constant. It reseeds the
// process-wide generator.
int ExpectedPick(unsigned seed, int count) {
    std::srand(seed);
    return std::rand() % count;
}

TEST(SceneBlockTest, RandomPicksFromTheRawCandidateLines) {
    for (unsigned seed : {1u, 7u, 12345u, 1700000000u}) {
        ReaderFixture g("random\n a b # c\nsecond.txt\nend\n");
        g.reader.SetRandomSeedSource([seed] { return seed; });
        bool exhausted = true;
        EXPECT_TRUE(g.reader.ParseSceneBlock(exhausted));
        EXPECT_FALSE(exhausted);
        // Candidates are taken as they stand, with the leading space and the # part kept, and here
        // even "end" is one of them, so the pick is out of three.
        const std::vector<std::string> candidates{" a b # c", "second.txt", "end"};
        EXPECT_EQ(g.reader.name, candidates[static_cast<size_t>(ExpectedPick(seed, 3))]) << seed;
    }
}

TEST(SceneBlockTest, RandomReseedsBeforeEveryPick) {
    std::string text;
    for (int block = 0; block < 2; ++block) {
        text += "random\n";
        for (int i = 0; i < 10; ++i) text += "s" + std::to_string(i) + ".txt\n";
    }
    ReaderFixture f(text);
    f.reader.SetRandomSeedSource([] { return 42u; });
    bool exhausted = true;
    f.reader.ParseSceneBlock(exhausted);
    const std::string first = f.reader.name;
    f.reader.ParseSceneBlock(exhausted);
    EXPECT_EQ(f.reader.name, first);
    EXPECT_EQ(first, "s" + std::to_string(ExpectedPick(42u, 10)) + ".txt");
}

TEST(SceneBlockTest, RandomAsLastLineIsNoSwitch) {
    ReaderFixture f("wait=3\nrandom\n");
    bool exhausted = false;
    // Without a line after "random" there is nothing to pick, so no switch is reported and the
    // earlier "wait" still counts.
    EXPECT_FALSE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_TRUE(exhausted);
    EXPECT_EQ(f.reader.wait, 3.0f);
}

TEST(SceneBlockTest, RandomCandidatesDoNotCountAgainstTheBudget) {
    std::string text = "random\n";
    for (int i = 0; i < 10; ++i) text += "c.txt\n";
    // "random", these 2998 lines and "wait=7" make 3000 counted lines. If the ten candidates
    // counted too, reading would stop before "wait=7".
    for (int i = 0; i < 2998; ++i) text += "set\n";
    text += "wait=7\nwait=8\n";
    ReaderFixture f(text);
    f.reader.SetRandomSeedSource([] { return 1u; });
    bool exhausted = true;
    EXPECT_TRUE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_EQ(f.reader.wait, 7.0f);  // the 3000th counted line; the next is left unread
    std::string next;
    ASSERT_TRUE(f.reader.ReadLine(next));
    EXPECT_EQ(next, "wait=8");
}

TEST(SceneBlockTest, BlockCutAfterThreeThousandCountedLines) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "set\n";
    text += "end\n";
    ReaderFixture f(text);
    bool exhausted = false;
    // "set" makes ParseObjectBlock return true, but a scene block made of nothing else still
    // returns false.
    EXPECT_FALSE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_TRUE(exhausted);
    EXPECT_FALSE(f.reader.ParseSceneBlock(exhausted));
    EXPECT_FALSE(exhausted);  // the left-over "end" closes the next block
}

// Arbitrary bytes read without undefined behaviour (the sanitizer build checks it).
TEST(BadInputTest, RandomBytesParseToTheEnd) {
    // A fixed seed, and a generator whose output the standard defines, give the same raw sequence
    // on each run, so a failing round can be repeated.
    std::mt19937 generator(20261215);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(static_cast<size_t>(generator() % 20000), '\0');
        for (char& c : bytes) {
            // Picks 0 to 10 choose one of the eleven special bytes and 11 to 15 an arbitrary one,
            // so about two bytes in three are special.
            const uint32_t pick = generator() % 16;
            // Lean towards the bytes the reader cares about.
            static const char kSpecial[] = {'\n', '\r', '=', '#', ' ', '\t', '\0', '\x1A', '.', 'e', '-'};
            c = pick < sizeof kSpecial ? kSpecial[pick] : static_cast<char>(generator());
        }
        // Odd rounds start with numbers that overflow: 1e999 is too large even for a double, while
        // 1e308 and -1e40 fit a double but not a float.
        if (round % 2) bytes = "random\nsx=1e999\nsrot=1e308\nlayer=-1e40\n" + bytes;
        ReaderFixture f(bytes);
        f.reader.SetRandomSeedSource([] { return 3u; });
        bool exhausted = false;
        int blocks = 0;
        // The limit turns a parser that stops moving forward into a failed test instead of an
        // endless loop.
        while (blocks < 100000) {
            if (round % 3) f.reader.ParseObjectBlock(exhausted);
            else f.reader.ParseSceneBlock(exhausted);
            ++blocks;
            std::string probe;
            // exhausted is also set when a block uses up its line limit, so only a failed read
            // proves the end of the file. The probe runs only when exhausted is set, and a
            // successful one uses up a line.
            if (exhausted && !f.reader.ReadLine(probe)) break;
        }
        EXPECT_LT(blocks, 100000);
    }
}

}  // namespace

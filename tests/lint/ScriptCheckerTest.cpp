/*
 * Writes small scripts into a temporary folder, runs ScriptChecker on one of them and compares the
 * complete list of findings, so text, line numbers and order all count. The checker follows the
 * scripts and object files that one names, so a single call can yield findings from several files.
 * The last test runs the built command line program instead and looks only at its exit status.
 */
#include "tools/lint/ScriptChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "tests/support/TempDir.h"

namespace {

using Findings = std::vector<std::string>;

class ScriptCheckerTest : public ::testing::Test {
protected:
    // Makes a new checker for each call, so nothing carries over between two checks in a test.
    // CheckSceneScript has to return true even for a script with findings.
    Findings Check(const std::string& relative) {
        const std::string script = dir.Path() + "/" + relative;
        ScriptChecker checker(ScriptChecker::DataDirectoryFor(script));
        EXPECT_TRUE(checker.CheckSceneScript(script));
        return checker.Findings();
    }
    std::string At(const std::string& relative, int line, const std::string& message) {
        return dir.Path() + "/" + relative + ":" + std::to_string(line) + ": " + message;
    }
    TempDir dir;
};

TEST_F(ScriptCheckerTest, CleanShowHasNoFindings) {
    // Holds unusual forms that must pass: a path starting with .\, a name in other letter case,
    // ten candidates after "random", and 1e1 as a number. The second script leads back to the
    // first, so the check must also come to an end.
    dir.Write("scenescript.txt",
              "wait=0\nscript=obj.txt\neffect=photo\nend\n"
              "wait=2\nscript=.\\obj.txt\nend\n"
              "random\nscene2.txt\nscene2.txt\nscene2.txt\nscene2.txt\nscene2.txt\n"
              "scene2.txt\nscene2.txt\nscene2.txt\nscene2.txt\nSCENE2.TXT\n");
    dir.Write("scene2.txt", "# a comment\n\nwait=1\nscript=obj.txt\nend\ncontinue=scenescript.txt\n");
    dir.Write("obj.txt", "set\nlayer=21\nsource=pic.bmp\nsx=1e1\nend\nset\nlayer=0\nend\n");
    dir.Write("pic.bmp", "BM");
    EXPECT_EQ(Check("scenescript.txt"), Findings{});
}

TEST_F(ScriptCheckerTest, ReportsEachKindOfFinding) {
    dir.Write("scenescript.txt",
              "wait=abc\nfoo=1\nscript=obj.txt\nend\n"  // 1..4
              "script=missing.txt\nend\n"               // 5..6
              "effect=video\nend\n"                     // 7..8
              "continue=gone.txt\nend\n"                // 9..10
              "wait=5\n"                               // 11: no "end" before "random"
              "random\nscene2.txt\nend\n");             // 12..14: two candidates
    dir.Write("scene2.txt", "wait=1\nend\n");
    dir.Write("obj.txt",
              "set\nlayer=30\nsource=nopic.bmp\nend\n"  // 1..4
              "set\nlayer=-1\nswidth=\nend\n"          // 5..8
              "set\nlayer=3\n");                       // 9..10: no "end"
    const Findings expected{
        At("scenescript.txt", 1, "value \"abc\" of \"wait\" is no number"),
        At("scenescript.txt", 2, "unknown key \"foo\""),
        At("obj.txt", 2, "layer \"30\" is outside 0..29"),
        At("obj.txt", 3, "picture \"nopic.bmp\" not found"),
        At("obj.txt", 7, "value \"\" of \"swidth\" is no number"),
        At("obj.txt", 6, "layer \"-1\" is outside 0..29"),
        At("obj.txt", 9, "block without \"end\""),
        At("scenescript.txt", 5, "object file \"missing.txt\" not found"),
        At("scenescript.txt", 7, "effect \"video\" is none of photo, movie, camera, change: photo is used"),
        At("scenescript.txt", 9, "scene script \"gone.txt\" not found"),
        At("scenescript.txt", 12, "\"random\" is followed by 2 candidate lines instead of 10"),
        At("scenescript.txt", 12, "scene script \"end\" not found"),
    };
    EXPECT_EQ(Check("scenescript.txt"), expected);
}

TEST_F(ScriptCheckerTest, SceneBlockWithoutEnd) {
    dir.Write("scenescript.txt", "wait=0\nend\n\n# last block\nwait=4\n");
    EXPECT_EQ(Check("scenescript.txt"), Findings{At("scenescript.txt", 5, "block without \"end\"")});
}

TEST_F(ScriptCheckerTest, FollowsSwitchesOnceEach) {
    dir.Write("scenescript.txt", "continue=a.txt\nend\n");
    // The two scripts name each other; the single expected finding shows that a.txt is checked
    // once and the loop ends.
    dir.Write("a.txt", "bad=1\ncontinue=scenescript.txt\n");
    EXPECT_EQ(Check("scenescript.txt"), Findings{At("a.txt", 1, "unknown key \"bad\"")});
}

TEST_F(ScriptCheckerTest, ScriptsInSubfoldersResolveAgainstTheirOwnFolder) {
    // The object file and its picture exist only in shows, so looking beside the first script
    // would report them missing. The second check starts in the subfolder itself.
    dir.Write("scenescript.txt", "continue=shows\\one.txt\n");
    dir.Write("shows/one.txt", "script=obj.txt\nend\n");
    dir.Write("shows/obj.txt", "set\nsource=p.bmp\nend\n");
    dir.Write("shows/p.bmp", "BM");
    EXPECT_EQ(Check("scenescript.txt"), Findings{});
    EXPECT_EQ(Check("shows/one.txt"), Findings{});
}

// The command line as a user meets it.
int RunLint(const std::string& arguments) {
    // The arguments go to the shell unquoted: a space separates two scripts, and a path must not
    // contain one.
    const std::string command = std::string(LUMO_BINARY_DIR) + "/tools/lint/lumo-brivane-lint " + arguments +
                                " >/dev/null 2>&1";
    // std::system returns a wait status, not the exit code; -1 stands for a program that did not
    // exit normally.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ScriptCheckerTest, ExitStatus) {
    dir.Write("good/scenescript.txt", "wait=0\nend\n");
    dir.Write("bad/scenescript.txt", "nonsense\n");
    // 0 means no findings, 1 findings in at least one script, and 2 that no script was given, a
    // file is missing or an option is unknown.
    EXPECT_EQ(RunLint(dir.Path() + "/good/scenescript.txt"), 0);
    EXPECT_EQ(RunLint(dir.Path() + "/bad/scenescript.txt"), 1);
    EXPECT_EQ(RunLint(dir.Path() + "/good/scenescript.txt " + dir.Path() + "/bad/scenescript.txt"), 1);
    EXPECT_EQ(RunLint(""), 2);
    EXPECT_EQ(RunLint(dir.Path() + "/none.txt"), 2);
    EXPECT_EQ(RunLint("--bogus x"), 2);
}

}  // namespace

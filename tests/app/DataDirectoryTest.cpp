/*
 * Checks which folder FindDataDirectory picks, with a map in place of the environment and a
 * temporary directory in place of the installed folders. A searched folder counts once
 * scenescript.txt lies in it, so the search test adds folders from the last choice to the first
 * and expects each new one to win. The command line and LUMO_BRIVANE_DATA need no script to be
 * returned.
 */
#include "app/DataDirectory.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/TempDir.h"

namespace {

class DataDirectoryTest : public ::testing::Test {
protected:
    DataDirectorySources Sources() {
        DataDirectorySources s;
        // Looks in the map at call time, so a change to env after Sources() still reaches the
        // search. The returned pointer belongs to the map entry.
        s.getenv = [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        return s;
    }
    std::string WithScript(const std::string& relative) {
        dir.Write(relative + "/scenescript.txt", "wait=0\nend\n");
        return dir.Path() + "/" + relative;
    }

    TempDir dir;
    std::map<std::string, std::string> env;
};

TEST_F(DataDirectoryTest, CommandLineAndVariableAreTakenAsGiven) {
    env["LUMO_BRIVANE_DATA"] = "/nowhere/env";
    DataDirectorySources s = Sources();
    s.commandLine = "/nowhere/cli";
    EXPECT_EQ(FindDataDirectory(s), "/nowhere/cli");
    s.commandLine.clear();
    EXPECT_EQ(FindDataDirectory(s), "/nowhere/env");
}

TEST_F(DataDirectoryTest, FirstFolderWithTheTopScriptWins) {
    env["HOME"] = dir.Path() + "/home";
    env["XDG_DATA_DIRS"] = dir.Path() + "/a:" + dir.Path() + "/b";
    DataDirectorySources s = Sources();
    s.executablePath = dir.Path() + "/prefix/bin/lumo-brivane";
    s.uninstalledDataDir = WithScript("source/data");
    EXPECT_EQ(FindDataDirectory(s), dir.Path() + "/source/data");
    const std::string prefix = WithScript("prefix/share/lumo-brivane");
    EXPECT_EQ(FindDataDirectory(s), prefix);
    const std::string b = WithScript("b/lumo-brivane");
    EXPECT_EQ(FindDataDirectory(s), b);
    const std::string a = WithScript("a/lumo-brivane");
    EXPECT_EQ(FindDataDirectory(s), a);
    const std::string home = WithScript("home/.local/share/lumo-brivane");
    EXPECT_EQ(FindDataDirectory(s), home);
    // No script lies under /xdg, so the search goes on to /a.
    env["XDG_DATA_HOME"] = dir.Path() + "/xdg";
    EXPECT_EQ(FindDataDirectory(s), a);  // XDG_DATA_HOME replaces ~/.local/share
}

TEST_F(DataDirectoryTest, NothingFoundIsEmpty) {
    env["HOME"] = dir.Path();
    env["XDG_DATA_DIRS"] = dir.Path() + "/none";
    EXPECT_EQ(FindDataDirectory(Sources()), "");
}

}  // namespace

// lumo-brivane-lint: checks scene scripts, the object files they name and the scene
// scripts they switch to. Prints "FILE:LINE: message" per finding. Exit 0 when nothing
// was found, 1 when something was, 2 when the arguments are unusable.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/lint/ScriptChecker.h"

int main(int argc, char** argv) {
    CLI::App app{"Checks LUMO Brivane scene scripts and the object files they name."};
    std::vector<std::string> scripts;
    std::string dataDir;
    app.add_option("SCRIPT", scripts, "scene scripts to check")->required();
    app.add_option("--data-dir", dataDir,
                   "the folder that stands for the data directory (default: the nearest folder at or "
                   "above the script that holds scenescript.txt)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "lumo-brivane-lint: %s\n", e.what());
        return 2;
    }
    bool found = false;
    for (const std::string& script : scripts) {
        ScriptChecker checker(dataDir.empty() ? ScriptChecker::DataDirectoryFor(script) : dataDir);
        if (!checker.CheckSceneScript(script)) {
            std::fprintf(stderr, "lumo-brivane-lint: cannot read %s\n", script.c_str());
            return 2;
        }
        for (const std::string& finding : checker.Findings()) std::printf("%s\n", finding.c_str());
        found = found || !checker.Findings().empty();
    }
    return found ? 1 : 0;
}

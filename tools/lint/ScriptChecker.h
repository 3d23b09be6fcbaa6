// Checks scene scripts and the object files they name, following switches to other
// scene scripts, and collects findings as "FILE:LINE: message".
#pragma once

#include <set>
#include <string>
#include <vector>

#include "scene/HostPath.h"

class ScriptChecker {
public:
    // `hostDataDirectory` stands for the data directory the scripts name.
    explicit ScriptChecker(std::string hostDataDirectory);

    // Checks the scene script at `hostPath`, which lies inside the data folder (or is
    // taken as lying at its top). False when the file cannot be read at all.
    bool CheckSceneScript(const std::string& hostPath);

    const std::vector<std::string>& Findings() const { return findings_; }

    // The folder holding `hostScript` or the nearest one above it with a
    // scenescript.txt: the data folder its names are resolved in.
    static std::string DataDirectoryFor(const std::string& hostScript);

private:
    class Listener;
    void CheckScene(const std::string& scriptText, const std::string& hostPath);
    // Pictures of an object file resolve against the folder of the scene script naming it.
    void CheckObjectFile(const std::string& sceneDirectory, const std::string& hostPath);
    // The script text (as a script would name it) of a host file inside the data folder.
    std::string ScriptTextOf(const std::string& hostPath) const;
    // Whether the script text names a readable file; its host path in `hostPath`.
    bool Exists(const std::string& scriptText, std::string& hostPath) const;
    void Add(const std::string& file, int line, const std::string& message);

    HostPath paths_;
    std::set<std::string> visited_;
    std::vector<std::string> findings_;
};

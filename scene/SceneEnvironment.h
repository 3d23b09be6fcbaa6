// What a SceneEngine is given by whoever creates it: the host side of its files and
// clocks, and the platform services it reaches through interfaces.
#pragma once

#include <functional>
#include <string>

class GraphicsSystem;
class HostPath;

struct SceneEnvironment {
    // Maps the scripts' path texts onto host files; must outlive the engine.
    const HostPath* paths = nullptr;
    // Seconds of calendar time that seed "random" (the storyboard's --seed fixes it).
    std::function<unsigned int()> randomSeed;
    // Makes the drawing device (InitDevice); null when no drawing library is there.
    // Must outlive the engine.
    GraphicsSystem* graphics = nullptr;
    // Told, in one line, why a script, object file or picture was not used; null to
    // stay silent (the saver's default).
    std::function<void(const std::string&)> report;
};

// What a SceneEngine is given by whoever creates it: the host side of its files and
// clocks, and the platform services it reaches through interfaces.
#pragma once

#include <functional>

class HostPath;

struct SceneEnvironment {
    // Maps the scripts' path texts onto host files; must outlive the engine.
    const HostPath* paths = nullptr;
    // Seconds of calendar time that seed "random" (the storyboard's --seed fixes it).
    std::function<unsigned int()> randomSeed;
};

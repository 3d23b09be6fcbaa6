// An engine on the fake drawing library with a temporary data folder for scene scripts,
// object files and pictures (a picture file's first line names its fake texture).
#pragma once

#include <string>

#include "tests/compositor/CompositorFixture.h"

class SceneFixture : public CompositorFixture {
protected:
    static std::string Data(const std::string& name) { return std::string(HostPath::kDataDirectory) + name; }

    // An object block on `layer` with the given extra lines.
    static std::string Object(int layer, const std::string& lines = "") {
        return "set\nlayer=" + std::to_string(layer) + "\n" + lines + "end\n";
    }
    int PicturesLoaded() { return Script().fileTexturesCreated; }
};

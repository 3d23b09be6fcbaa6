// What a SceneEngine is given by whoever creates it: the host side of its files and
// clocks, and the platform services it reaches through interfaces.
#pragma once

#include <functional>
#include <string>

#include "capture/CameraSelection.h"

class CaptureSystem;
class GraphicsSystem;
class HostPath;
class SettingsReader;

struct SceneEnvironment {
    // Maps the scripts' path texts onto host files; must outlive the engine.
    const HostPath* paths = nullptr;
    // Seconds of calendar time that seed "random" (the storyboard's --seed fixes it).
    std::function<unsigned int()> randomSeed;
    // Makes the drawing device (InitDevice); null when no drawing library is there.
    // Must outlive the engine.
    GraphicsSystem* graphics = nullptr;
    // The camera's capture graphs; null when there is no camera support. Must outlive
    // the engine.
    CaptureSystem* capture = nullptr;
    // The camera looked for.
    CameraSelection camera;
    // The settings store the camera's picture settings are read from; null: defaults.
    // Must outlive the engine.
    SettingsReader* cameraSettings = nullptr;
    // Read and decode the pictures of the pending scene block ahead of its due time on a
    // worker thread (the saver and the storyboard); off, every picture is loaded when its
    // block is applied. What is shown is the same either way.
    bool prefetchPictures = false;
    // Told, in one line, why a script, object file or picture was not used; null to
    // stay silent (the saver's default).
    std::function<void(const std::string&)> report;
};

#include "scene/SceneEngine.h"

#include "capture/CameraCapture.h"
#include "compositor/PicturePrefetch.h"
#include "music/MusicPlayer.h"
#include "scene/HostPath.h"

namespace {
SceneEngine* g_instance = nullptr;
}

SceneEngine::SceneEngine(SceneEnvironment environment)
    : sceneReader(environment.paths), environment_(std::move(environment)) {
    sceneReader.SetRandomSeedSource(environment_.randomSeed);
    scriptDirectory = std::string(HostPath::kDataDirectory);
    g_instance = this;
}

SceneEngine::~SceneEngine() {
    sceneReader.Close();
    // The compositor's objects go before the device they were made on: the video quads
    // (each with its vertex buffer and any texture), the camera capture, the layer table
    // with its textures, then the device and the adapter. The capture graph was stopped
    // by the window; should it still run, it stops before the textures it writes go.
    if (cameraCapture && cameraCapture->Running()) cameraCapture->StopCapture();
    prefetch.reset();
    for (auto& quad : videoQuads) quad.reset();
    cameraCapture.reset();
    layers.reset();
    buttonPictures.Release();
    device.reset();
    direct3D.reset();
    musicPlayer.reset();
    if (g_instance == this) g_instance = nullptr;
}

SceneEngine* SceneEngine::Instance() { return g_instance; }

void SceneEngine::ResolvePath(const std::string& directory, std::string& path) {
    if (!path.empty() && path[0] == '.') {
        path = directory + (path.size() > 2 ? path.substr(2) : std::string());
    } else if (path.size() >= 2 && path[1] == ':') {
        return;
    } else {
        path = directory + path;
    }
}

void SceneEngine::ReportUnused(const char* what, const std::string& text) const {
    if (!environment_.report) return;
    const std::string host = environment_.paths ? environment_.paths->Map(text) : text;
    environment_.report(std::string("cannot use the ") + what + " " + text +
                        (host.empty() ? std::string(" (no such place on this machine)") : " (" + host + ")"));
}

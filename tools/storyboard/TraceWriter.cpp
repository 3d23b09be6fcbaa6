/*
 * Turns the engine's state after a tick into one JSON object and appends it to a file as a line.
 * Line builds the text without touching the file; Write adds the newline. Ordinary layers and the
 * live video quad share one layout, made by LayerJson.
 */
#include "tools/storyboard/TraceWriter.h"

#include <nlohmann/json.hpp>

#include "capture/CameraCapture.h"
#include "capture/TextureRenderer.h"
#include "scene/SceneEngine.h"

namespace {

// A negative index leaves out "i"; the live quad uses this, as it has no place in the layer array.
nlohmann::json LayerJson(const Layer& layer, int index) {
    nlohmann::json verts = nlohmann::json::array();
    for (const LayerVertex& v : layer.vertices)
        verts.push_back({v.x, v.y, v.z, static_cast<uint32_t>(v.diffuse), v.tu, v.tv});
    nlohmann::json j;
    if (index >= 0) j["i"] = index;
    j["visible"] = layer.visible != 0;
    j["animating"] = layer.animating != 0;
    j["video"] = layer.video != 0;
    j["tape"] = layer.tapeSelector;
    j["still"] = layer.stillNumber;
    j["t"] = layer.t;
    j["depth"] = layer.depth;
    j["path"] = layer.filePath;
    j["verts"] = std::move(verts);
    return j;
}

}  // namespace

TraceWriter::TraceWriter(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

TraceWriter::~TraceWriter() {
    if (file_) std::fclose(file_);
}

std::string TraceWriter::Line(const SceneEngine& engine, uint64_t tick, double sceneTime) {
    nlohmann::json j;
    j["tick"] = tick;
    j["sceneTime"] = sceneTime;
    j["nextStepDue"] = engine.nextStepDue;
    // The list is sparse: idle layers are skipped, so a reader must identify a layer by its "i"
    // and not by its position.
    nlohmann::json layers = nlohmann::json::array();
    if (engine.layers) {
        for (int i = 0; i < SceneEngine::kLayerCount; ++i) {
            const Layer& layer = engine.layers[static_cast<size_t>(i)];
            if (layer.visible || layer.animating) layers.push_back(LayerJson(layer, i));
        }
    }
    j["layers"] = std::move(layers);
    // Only the first video quad is described; "live" is null when there is none.
    nlohmann::json live = engine.videoQuads[0] ? LayerJson(*engine.videoQuads[0], -1) : nlohmann::json(nullptr);
    if (!live.is_null()) {
        // The camera frame each video texture holds: live, 6 s and 3 s replays.
        const TextureRenderer* renderer =
            engine.cameraRunning && engine.cameraCapture ? engine.cameraCapture->renderer.get() : nullptr;
        nlohmann::json frames = nlohmann::json::array();
        // Without a running camera every entry is -1, so the array keeps its length.
        for (int k = 0; k < SceneEngine::kVideoQuadCount; ++k) frames.push_back(renderer ? renderer->TextureFrame(k) : -1);
        live["frames"] = std::move(frames);
    }
    j["live"] = std::move(live);
    // Path texts are the scripts' bytes; what is not UTF-8 is replaced, never thrown on.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TraceWriter::Write(const SceneEngine& engine, uint64_t tick, double sceneTime) {
    // Does nothing when the file could not be opened.
    if (!file_) return;
    const std::string line = Line(engine, tick, sceneTime);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
}

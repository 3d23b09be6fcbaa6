#include "tools/storyboard/TracingSceneEngine.h"

#include "scene/SceneEngine.h"
#include "tools/storyboard/TraceWriter.h"

TracingSceneEngine::TracingSceneEngine(SceneEnvironment environment, TraceWriter* trace,
                                       std::function<float()> sceneTicks)
    : host_(std::move(environment)), trace_(trace), sceneTicks_(std::move(sceneTicks)) {}

void TracingSceneEngine::AnimationTick() {
    host_.AnimationTick();
    ++ticks_;
    const SceneEngine* engine = SceneEngine::Instance();
    if (!trace_ || !engine) return;
    const float sceneTicks = sceneTicks_ ? sceneTicks_() : 0.0f;
    // The scene clock as the window computes it: ticks × 0.05 in single precision.
    trace_->Write(*engine, ticks_, static_cast<double>(sceneTicks * 0.05f));
}

void TracingSceneEngine::RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) {
    const SceneEngine* engine = SceneEngine::Instance();
    if (engine && engine->device && engine->layers) ++frames_;
    host_.RenderFrame(pointerVisible, buttonHover, buttonPressed);
}

void TracingSceneEngine::DeleteEngine() {
    SceneEngine* engine = SceneEngine::Instance();
    if (!deviceAlone_ || !engine || !engine->device) {
        host_.DeleteEngine();
        return;
    }
    // The engine deletes everything made on the device, then the device and its adapter.
    // Taking those two out first lets them outlive the rest by the moment `deviceAlone_`
    // needs; they then go in the same order.
    std::unique_ptr<GraphicsAdapter> adapter = std::move(engine->direct3D);
    std::unique_ptr<GraphicsDevice> device = std::move(engine->device);
    host_.DeleteEngine();
    deviceAlone_(*device);
    device.reset();
}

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

/*
 * Puts a null check on SceneEngine::Instance() in front of each forwarded call, so a call made
 * while there is no engine falls back to a neutral answer: E_FAIL from the start-up steps, 0,
 * FALSE or null from the queries, and no effect from the rest. The member engine_ serves creation
 * and deletion; the operations themselves go through the process-wide pointer.
 */
#include "app/SceneEngineHost.h"

#include "capture/CameraCapture.h"
#include "music/MusicPlayer.h"
#include "scene/SceneEngine.h"

SceneEngineHost::SceneEngineHost(SceneEnvironment environment) : environment_(std::move(environment)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// SceneEngine type, which the header merely declares.
SceneEngineHost::~SceneEngineHost() = default;

void SceneEngineHost::CreateEngine() {
    // A second call keeps the running engine. environment_ is passed without being moved from, so
    // an engine can be created again after DeleteEngine.
    if (!engine_) engine_ = std::make_unique<SceneEngine>(environment_);
}

bool SceneEngineHost::EngineExists() const { return SceneEngine::Instance() != nullptr; }

void SceneEngineHost::DeleteEngine() { engine_.reset(); }

HRESULT SceneEngineHost::InitDevice(HWND window) {
    SceneEngine* e = SceneEngine::Instance();
    return e ? e->InitDevice(window) : E_FAIL;
}

HRESULT SceneEngineHost::StartCamera() {
    SceneEngine* e = SceneEngine::Instance();
    return e ? e->StartCamera() : E_FAIL;
}

HRESULT SceneEngineHost::LoadSceneScript(int32_t layoutClass) {
    SceneEngine* e = SceneEngine::Instance();
    return e ? e->LoadSceneScript(layoutClass) : E_FAIL;
}

int32_t SceneEngineHost::NextStepDue() const {
    const SceneEngine* e = SceneEngine::Instance();
    return e ? e->nextStepDue : 0;
}

void SceneEngineHost::AdvanceScenes(double& sceneTime) {
    if (SceneEngine* e = SceneEngine::Instance()) e->AdvanceScenes(sceneTime);
}

void SceneEngineHost::AnimationTick() {
    if (SceneEngine* e = SceneEngine::Instance()) e->AnimationTick();
}

void SceneEngineHost::RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) {
    if (SceneEngine* e = SceneEngine::Instance()) e->RenderFrame(pointerVisible, buttonHover, buttonPressed);
}

BOOL SceneEngineHost::CameraRunning() const {
    const SceneEngine* e = SceneEngine::Instance();
    return e && e->cameraRunning ? TRUE : FALSE;
}

void SceneEngineHost::StopCapture() {
    SceneEngine* e = SceneEngine::Instance();
    // An engine may exist without a capture object, so both are checked.
    if (e && e->cameraCapture) e->cameraCapture->StopCapture();
}

void SceneEngineHost::ReleaseCameraTexture(int index) {
    SceneEngine* e = SceneEngine::Instance();
    // The range check comes before the cast to size_t, which would turn -1 into a huge index.
    if (!e || index < 0 || index >= SceneEngine::kVideoQuadCount) return;
    if (const auto& quad = e->videoQuads[static_cast<size_t>(index)]) quad->ReleaseCameraTexture();
}

MusicPlayer* SceneEngineHost::AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) {
    SceneEngine* e = SceneEngine::Instance();
    if (!e) return nullptr;
    // The assignment drops a player the engine held before, so pointers handed out for that one
    // become invalid.
    e->musicPlayer = std::move(player);
    return e->musicPlayer.get();
}

MusicPlayer* SceneEngineHost::GetMusicPlayer() {
    SceneEngine* e = SceneEngine::Instance();
    return e ? e->musicPlayer.get() : nullptr;
}

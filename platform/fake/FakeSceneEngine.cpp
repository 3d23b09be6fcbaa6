/*
 * Imitates a scene engine by changing a few public fields and returning results set beforehand.
 * CreateEngine has to come first: without an engine, InitDevice, StartCamera and LoadSceneScript
 * return E_FAIL, and no music player is adopted. LoadSceneScript sets the first due step, which
 * AdvanceScenes then passes to the sequencer along with the scene time.
 */
#include "platform/fake/FakeSceneEngine.h"

FakeSceneEngine::FakeSceneEngine(CallLog* log) : log_(log) {}

FakeSceneEngine::~FakeSceneEngine() = default;

void FakeSceneEngine::Record(const std::string& call) {
    calls.push_back(call);
    if (log_) log_->Add(call);
}

void FakeSceneEngine::CreateEngine() {
    Record("CreateEngine");
    exists = true;
}

void FakeSceneEngine::DeleteEngine() {
    Record("DeleteEngine");
    if (!exists) return;
    exists = false;
    deviceWindow = nullptr;
    musicPlayer.reset();
}

HRESULT FakeSceneEngine::InitDevice(HWND window) {
    Record("InitDevice");
    if (!exists) return E_FAIL;
    deviceWindow = window;
    return initDeviceResult;
}

HRESULT FakeSceneEngine::StartCamera() {
    Record("StartCamera");
    if (!exists) return E_FAIL;
    // The running flag is set apart from the returned result, so a start can report success while
    // no camera runs.
    cameraRunning = cameraStarts;
    return startCameraResult;
}

HRESULT FakeSceneEngine::LoadSceneScript(int32_t lc) {
    Record("LoadSceneScript " + std::to_string(lc));
    if (!exists) return E_FAIL;
    layoutClass = lc;
    nextStepDue = loadNextStepDue;
    return loadResult;
}

void FakeSceneEngine::AdvanceScenes(double& sceneTime) {
    Record("AdvanceScenes");
    if (!exists) return;
    advancedAt.push_back(sceneTime);
    if (sequencer) sequencer(sceneTime, nextStepDue);
}

// Ticks are counted rather than added to the call list, and only while an engine exists.
void FakeSceneEngine::AnimationTick() {
    if (!exists) return;
    ++animationTicks;
    if (onAnimationTick) onAnimationTick();
}

void FakeSceneEngine::RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) {
    if (!exists) return;
    ++framesDrawn;
    frames.push_back(Frame{pointerVisible, buttonHover, buttonPressed});
}

void FakeSceneEngine::StopCapture() { Record("StopCapture"); }

void FakeSceneEngine::ReleaseCameraTexture(int index) { Record("ReleaseCameraTexture " + std::to_string(index)); }

MusicPlayer* FakeSceneEngine::AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) {
    Record(player ? "AdoptMusicPlayer" : "AdoptMusicPlayer none");
    // The player was passed by value, so without an engine it is destroyed here instead of going
    // back to the caller.
    if (!exists) return nullptr;
    musicPlayer = std::move(player);
    return musicPlayer.get();
}

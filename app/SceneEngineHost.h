// The saver's scene-engine operations: creates the process's one SceneEngine with the
// given environment, owns it until DeleteEngine, and forwards every operation to the
// engine of the process (SceneEngine::Instance()).
#pragma once

#include <memory>

#include "app/SceneEngineOperations.h"
#include "scene/SceneEnvironment.h"

class SceneEngine;

class SceneEngineHost final : public SceneEngineOperations {
public:
    explicit SceneEngineHost(SceneEnvironment environment);
    ~SceneEngineHost() override;

    void CreateEngine() override;
    bool EngineExists() const override;
    void DeleteEngine() override;
    HRESULT InitDevice(HWND window) override;
    HRESULT StartCamera() override;
    HRESULT LoadSceneScript(int32_t layoutClass) override;
    int32_t NextStepDue() const override;
    void AdvanceScenes(double& sceneTime) override;
    void AnimationTick() override;
    void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) override;
    BOOL CameraRunning() const override;
    void StopCapture() override;
    void ReleaseCameraTexture(int index) override;
    MusicPlayer* AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) override;
    MusicPlayer* GetMusicPlayer() override;

private:
    SceneEnvironment environment_;
    std::unique_ptr<SceneEngine> engine_;
};

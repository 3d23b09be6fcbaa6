// Scene-engine operations for tests: settable results, a scripted sequencer, a music
// player that is owned and deleted like the engine's, and a record of every call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneEngineOperations.h"
#include "music/MusicPlayer.h"
#include "platform/fake/CallLog.h"

class FakeSceneEngine final : public SceneEngineOperations {
public:
    // `log`, when given, receives every call too; it must outlive the fake.
    explicit FakeSceneEngine(CallLog* log = nullptr);
    ~FakeSceneEngine() override;

    void CreateEngine() override;
    bool EngineExists() const override { return exists; }
    void DeleteEngine() override;
    HRESULT InitDevice(HWND window) override;
    HRESULT StartCamera() override;
    HRESULT LoadSceneScript(int32_t layoutClass) override;
    int32_t NextStepDue() const override { return nextStepDue; }
    void AdvanceScenes(double& sceneTime) override;
    void AnimationTick() override;
    void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) override;
    BOOL CameraRunning() const override { return cameraRunning; }
    void StopCapture() override;
    void ReleaseCameraTexture(int index) override;
    MusicPlayer* AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) override;
    MusicPlayer* GetMusicPlayer() override { return musicPlayer.get(); }

    // Settable results.
    HRESULT initDeviceResult = S_OK;
    HRESULT startCameraResult = S_OK;
    BOOL cameraStarts = FALSE;  // StartCamera sets cameraRunning to this
    HRESULT loadResult = S_OK;
    int32_t loadNextStepDue = 0;  // what LoadSceneScript leaves in nextStepDue
    // Runs inside AdvanceScenes: may change the scene time and nextStepDue. Without it
    // AdvanceScenes leaves both alone.
    std::function<void(double& sceneTime, int32_t& nextStepDue)> sequencer;
    // Runs inside AnimationTick (a slow tick can move the clock).
    std::function<void()> onAnimationTick;

    // State.
    bool exists = false;
    HWND deviceWindow = nullptr;
    int32_t layoutClass = -1;
    int32_t nextStepDue = 0;
    BOOL cameraRunning = FALSE;
    std::unique_ptr<MusicPlayer> musicPlayer;
    int animationTicks = 0;
    int framesDrawn = 0;
    // The flags of every frame drawn, in order.
    struct Frame {
        BOOL pointerVisible, buttonHover, buttonPressed;
    };
    std::vector<Frame> frames;
    // Scene times handed to AdvanceScenes, in order.
    std::vector<double> advancedAt;
    std::vector<std::string> calls;

private:
    void Record(const std::string& call);
    CallLog* log_;
};

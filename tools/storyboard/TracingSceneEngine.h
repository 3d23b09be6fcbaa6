// The saver's scene-engine operations with a trace line written after every
// animation tick, a count of the frames drawn, and a look at the device once it alone is
// left at shut-down.
#pragma once

#include <functional>
#include <memory>

#include "app/SceneEngineHost.h"
#include "music/MusicPlayer.h"
#include "platform/GraphicsDevice.h"

class TraceWriter;

class TracingSceneEngine final : public SceneEngineOperations {
public:
    // `sceneTicks` reads the window's tick count of the scene clock; `trace` may be null.
    TracingSceneEngine(SceneEnvironment environment, TraceWriter* trace, std::function<float()> sceneTicks);

    // Animation ticks since the start, over every restart of the scene clock.
    uint64_t Ticks() const { return ticks_; }
    // Frames drawn and presented since the start.
    uint64_t FramesDrawn() const { return frames_; }

    // `alone` is called at DeleteEngine with the device once everything else of the
    // engine (prefetch, video quads, layers, button pictures) is gone, right before the
    // device goes too: what is alive on it then is its own.
    void WhenDeviceAlone(std::function<void(GraphicsDevice& device)> alone) { deviceAlone_ = std::move(alone); }

    void CreateEngine() override { host_.CreateEngine(); }
    bool EngineExists() const override { return host_.EngineExists(); }
    void DeleteEngine() override;
    HRESULT InitDevice(HWND window) override { return host_.InitDevice(window); }
    HRESULT StartCamera() override { return host_.StartCamera(); }
    HRESULT LoadSceneScript(int32_t layoutClass) override { return host_.LoadSceneScript(layoutClass); }
    int32_t NextStepDue() const override { return host_.NextStepDue(); }
    void AdvanceScenes(double& sceneTime) override { host_.AdvanceScenes(sceneTime); }
    void AnimationTick() override;
    void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) override;
    BOOL CameraRunning() const override { return host_.CameraRunning(); }
    void StopCapture() override { host_.StopCapture(); }
    void ReleaseCameraTexture(int index) override { host_.ReleaseCameraTexture(index); }
    MusicPlayer* AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) override {
        return host_.AdoptMusicPlayer(std::move(player));
    }
    MusicPlayer* GetMusicPlayer() override { return host_.GetMusicPlayer(); }

private:
    SceneEngineHost host_;
    TraceWriter* trace_;
    std::function<float()> sceneTicks_;
    uint64_t ticks_ = 0;
    uint64_t frames_ = 0;
    std::function<void(GraphicsDevice& device)> deviceAlone_;
};

// The saver's scene-engine operations with the time of every presented frame noted,
// for --stats. Main thread.
#pragma once

#include <chrono>
#include <memory>

#include "app/FrameStats.h"
#include "app/SceneEngineOperations.h"

// Passes each operation straight on to the wrapped engine and keeps no engine state of its own, so
// it can stand wherever the engine is expected. Only RenderFrame adds something: it hands a time
// stamp to the FrameStats after the frame.
class FrameTimingEngine final : public SceneEngineOperations {
public:
    // `engine` must outlive this object; `stats` null: nothing is noted.
    FrameTimingEngine(SceneEngineOperations& engine, FrameStats* stats) : engine_(engine), stats_(stats) {}

    void CreateEngine() override { engine_.CreateEngine(); }
    bool EngineExists() const override { return engine_.EngineExists(); }
    void DeleteEngine() override { engine_.DeleteEngine(); }
    HRESULT InitDevice(HWND window) override { return engine_.InitDevice(window); }
    HRESULT StartCamera() override { return engine_.StartCamera(); }
    HRESULT LoadSceneScript(int32_t layoutClass) override { return engine_.LoadSceneScript(layoutClass); }
    int32_t NextStepDue() const override { return engine_.NextStepDue(); }
    void AdvanceScenes(double& sceneTime) override { engine_.AdvanceScenes(sceneTime); }
    void AnimationTick() override { engine_.AnimationTick(); }
    void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) override {
        engine_.RenderFrame(pointerVisible, buttonHover, buttonPressed);
        // Asked after the call, so a frame that ends with no engine is not counted.
        if (stats_ && engine_.EngineExists()) {
            // Taken once RenderFrame has returned, so it includes the drawing. The steady clock
            // does not jump when the system time is set, but its start is arbitrary: only
            // differences between stamps mean anything.
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            stats_->Presented(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        }
    }
    BOOL CameraRunning() const override { return engine_.CameraRunning(); }
    void StopCapture() override { engine_.StopCapture(); }
    void ReleaseCameraTexture(int index) override { engine_.ReleaseCameraTexture(index); }
    // Ownership moves on to the wrapped engine; the pointer returned is whatever that engine gives
    // back.
    MusicPlayer* AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) override {
        return engine_.AdoptMusicPlayer(std::move(player));
    }
    MusicPlayer* GetMusicPlayer() override { return engine_.GetMusicPlayer(); }

private:
    SceneEngineOperations& engine_;
    FrameStats* stats_;
};

// What the saver window asks of the process's one SceneEngine: create and delete it,
// and the operations the start-up, the timers, the idle pass and the shut-down call.
// The saver's own implementation forwards to SceneEngine::Instance(); tests record.
//
// Every operation is called on the main thread and does nothing (or answers 0) when no
// engine exists.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinTypes.h"

class MusicPlayer;

class SceneEngineOperations {
public:
    virtual ~SceneEngineOperations() = default;

    // Creates the one engine of the process.
    virtual void CreateEngine() = 0;
    virtual bool EngineExists() const = 0;
    // Deletes the engine, which releases the drawing objects and then the music player.
    virtual void DeleteEngine() = 0;

    // The drawing device, the layers and the video quads on `window`; 0 on success.
    virtual HRESULT InitDevice(HWND window) = 0;
    // The camera; a failure only means no live picture.
    virtual HRESULT StartCamera() = 0;
    // The top scene script: view and first blocks; E_FAIL when it cannot be opened.
    virtual HRESULT LoadSceneScript(int32_t layoutClass) = 0;
    // Milliseconds on the scene clock at which the next scene step is due.
    virtual int32_t NextStepDue() const = 0;
    // Applies the scene blocks due at `sceneTime` seconds; sets it to 0 when the scene
    // clock starts over.
    virtual void AdvanceScenes(double& sceneTime) = 0;
    // One step of every animating layer and the live picture.
    virtual void AnimationTick() = 0;
    // Draws and shows one frame with the button state.
    virtual void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) = 0;

    // Whether the camera's capture runs (set once by StartCamera).
    virtual BOOL CameraRunning() const = 0;
    // Stops the capture graph.
    virtual void StopCapture() = 0;
    // Releases the camera texture of video quad `index` (0 live, 1 and 2 the replays).
    virtual void ReleaseCameraTexture(int index) = 0;

    // Hands `player` to the engine, which owns it from then on; returns it (null when
    // there is no engine: the player is then deleted).
    virtual MusicPlayer* AdoptMusicPlayer(std::unique_ptr<MusicPlayer> player) = 0;
    // The engine's music player, or null.
    virtual MusicPlayer* GetMusicPlayer() = 0;
};

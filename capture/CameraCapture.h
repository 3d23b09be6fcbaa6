// The camera's capture graph: finds the camera among the video input devices, builds a
// graph from it through a colour converter into the TextureRenderer, asks for 320 × 240
// YUY2 at 15 frames per second, runs it and hands the user's picture settings to the
// camera; at the end puts the camera's own settings back, stops the graph and releases
// it. Main thread only; the renderer runs on the streaming thread in between.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/CameraSelection.h"
#include "capture/VideoTextureHost.h"
#include "platform/CameraControls.h"
#include "platform/CaptureSystem.h"

class SettingsReader;
class TextureRenderer;

struct CameraCaptureEnvironment {
    // The platform's capture graphs; null: no camera can ever be found.
    CaptureSystem* system = nullptr;
    // The user's settings for the camera's picture; null: every value its default.
    SettingsReader* settings = nullptr;
    CameraSelection camera;
    // Where the renderer's textures go.
    VideoTextureHost textures;
    // Told in one line why the camera is not used; null to stay silent.
    std::function<void(const std::string&)> report;
};

class CameraCapture {
public:
    // The frame format asked of the camera.
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 240;
    static constexpr int64_t kAvgTimePerFrame = 666666;  // 100 ns units: 15 frames per second
    static constexpr const char* kRendererName = "TEXTURERENDERER";

    struct PropertyEntry {
        const char* settingName;
        int32_t defaultValue;
        VideoProcAmpProperty property;
        int32_t setting = 0;
        int32_t savedValue = 0;
        int32_t savedFlags = 0;
        // The camera's value was read: only then is it put back.
        bool saved = false;
    };
    static constexpr int kPropertyCount = 7;

    // Opens the settings store; obtains nothing.
    CameraCapture(int16_t textureCount, CameraCaptureEnvironment environment);
    // Closes the settings store and releases whatever a failed start left.
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // Finds the camera, builds and runs the graph, applies the settings. S_OK, or the
    // code of the failing step; what was obtained until then is kept. With "any", a
    // camera whose graph cannot be built or connected is let go and the next one found
    // is tried; the result is then that of the last camera tried.
    HRESULT StartCapture();
    // Restores the camera's settings, stops the graph and releases everything. Safe in
    // any state.
    void StopCapture();

    // Hands each setting to the camera in manual mode, saving the camera's own value and
    // flags first. Nothing without picture controls.
    void ApplyProperties();
    // Puts back every saved value with its saved flags.
    void RestoreProperties();

    // Whether the graph was started and not yet stopped.
    bool Running() const { return mediaControl != nullptr; }

    // Fields, in their declared order.
    SettingsReader* settings;
    std::array<PropertyEntry, kPropertyCount> properties;
    int16_t textureCount;
    std::unique_ptr<FilterGraph> graph;
    std::unique_ptr<MediaControl> mediaControl;
    std::unique_ptr<MediaEvent> mediaEvent;
    std::unique_ptr<CaptureGraphBuilder> builder;
    std::shared_ptr<CaptureFilter> captureFilter;
    std::unique_ptr<Pin> capturePin;
    std::shared_ptr<TextureRenderer> renderer;
    std::unique_ptr<Pin> rendererPin;
    std::unique_ptr<CameraControls> procAmp;

private:
    // Steps 2 to 5: the first device that the selection takes, bound into captureFilter.
    // With "any", a device that cannot be bound is passed over, and the devices after the
    // one bound are kept in untried_.
    HRESULT FindCamera();
    // `device` bound into captureFilter; false when it cannot be.
    bool BindCamera(CaptureDevice& device, const std::string& name);
    // Everything of the camera tried last released, a new graph, and the next untried
    // device bound; false when none is left or the graph cannot be made.
    bool TakeNextCamera();
    // Steps 6 to 15 on the camera bound: S_OK, or the code of the failing step (which
    // may be a success code other than S_OK).
    HRESULT BuildGraph();
    HRESULT RequestFormat();
    void ReleaseAll();
    void Report(const std::string& line) const;

    CameraCaptureEnvironment environment_;
    std::string cameraName_;
    std::vector<std::unique_ptr<CaptureDevice>> untried_;
};

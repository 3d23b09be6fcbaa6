// The one central object of a running saver: the current scene script and its folder,
// the compositor's objects, the camera state, the music player and the due time of
// the next scene step.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "compositor/ButtonPictures.h"
#include "compositor/FramePlan.h"
#include "compositor/Layer.h"
#include "compositor/VideoQuad.h"
#include "platform/GraphicsDevice.h"
#include "platform/GraphicsSystem.h"
#include "platform/WinTypes.h"
#include "scene/ScriptReader.h"
#include "scene/SceneEnvironment.h"

class CameraCapture;
class MusicPlayer;
class PicturePrefetch;

class SceneEngine {
public:
    // The top scene script, as the scripts' path texts spell it.
    static constexpr const char* kTopSceneScript =
        "C:\\WINDOWS\\system32\\LUMObrivanesrc\\scenescript.txt";

    explicit SceneEngine(SceneEnvironment environment);
    virtual ~SceneEngine();
    SceneEngine(const SceneEngine&) = delete;
    SceneEngine& operator=(const SceneEngine&) = delete;

    // The engine of this process, or null when none exists.
    static SceneEngine* Instance();

    // Rewrites `path` against `directory`: a leading "." drops the first two characters
    // and puts `directory` in front; a ':' as second character leaves an absolute path
    // alone; anything else gets `directory` in front.
    static void ResolvePath(const std::string& directory, std::string& path);

    const SceneEnvironment& Environment() const { return environment_; }

    // Compositor. Layer table size, the button layer, the white bars, the video quads.
    static constexpr int kLayerCount = 30;
    static constexpr int kButtonLayer = 25;
    static constexpr int kTopBarLayer = 26;
    static constexpr int kBottomBarLayer = 27;
    static constexpr int kVideoQuadCount = 3;
    // Texels of a prefetched picture uploaded after each frame: 4 MiB, 256 rows of a
    // 4000-pixel-wide photo, a few milliseconds of copying on a software rasteriser.
    static constexpr size_t kPrefetchBandBytes = size_t{4} << 20;

    // Creates the device on `window`, the layer table with the button and the bars, and
    // the video quads. 0 on success; a failure means nothing else of the compositor may
    // be used.
    HRESULT InitDevice(HWND window);
    // Stores `layoutClass` and sets the world, view and projection transforms and the
    // button's resting place.
    HRESULT SetupView(int32_t layoutClass);
    // Draws and presents one frame: bars, video layers with their replays, the live
    // picture, picture layers 1..21 and, while the pointer is shown, the button.
    void RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed);
    // One animation tick: the live picture (while the camera runs) and every animating
    // layer 1..29.
    void AnimationTick();
    // Gives the three video quads their vertex buffers and parked geometry; the second
    // half of the camera start.
    HRESULT PrepareVideoQuads();

    // Builds and runs the capture graph of the camera and sets cameraRunning; a failure
    // leaves the saver without live video.
    HRESULT StartCamera();

    // Starts the show: sets up the view, opens the top scene script and applies the
    // blocks due at 0. E_FAIL when the top scene script cannot be opened; the view's
    // error when it fails.
    HRESULT LoadSceneScript(int32_t layoutClass);
    // Applies every pending block due by `sceneTime` (seconds on the current script's
    // clock), following switches to other scene scripts; a switch sets `sceneTime` to 0.
    // Leaves the next due time in nextStepDue.
    void AdvanceScenes(double& sceneTime);
    // Turns the object blocks of the object file `name` (a resolved path text) into
    // layer set-ups, with the scene's offset and kind.
    void ApplyObjectFile(std::string name, float offsetX, float offsetY, float effect);
    // The due time in whole milliseconds of a wait in seconds: trunc(wait × 1000) in
    // double precision (2.3 gives 2299), saturated to the 32-bit range; NaN gives 0.
    static int32_t DueMilliseconds(float wait);

    // Layer `index` (0..29) of the table; the table exists after InitDevice.
    Layer& LayerAt(int index) { return layers[static_cast<size_t>(index)]; }

    // Fields, in their declared order.
    HWND hwnd = nullptr;
    std::string stillDirectory;
    int32_t layoutClass = 0;
    int32_t cameraRunning = 0;
    int32_t buttonEntryPending = 0;
    std::unique_ptr<MusicPlayer> musicPlayer;
    int32_t nextStepDue = 0;
    ScriptReader sceneReader;
    std::unique_ptr<GraphicsAdapter> direct3D;
    std::unique_ptr<GraphicsDevice> device;
    D3DPRESENT_PARAMETERS presentParameters;
    // The folder of the current scene script, ending in a backslash. Held without a
    // length limit: paths of any length resolve without being cut.
    std::string scriptDirectory;

    // Objects that live from InitDevice to the engine's destruction.
    std::unique_ptr<CameraCapture> cameraCapture;
    std::unique_ptr<Layer[]> layers;
    std::array<std::unique_ptr<VideoQuad>, kVideoQuadCount> videoQuads;
    // 1 while the media streaming thread writes video texture i.
    std::atomic<uint16_t> VideoTextureBusy[kVideoQuadCount] = {};
    // The button's pictures, each decoded once.
    ButtonPictures buttonPictures;
    // Reads and decodes the pending block's pictures ahead of time (when the environment
    // asks for it); made by InitDevice.
    std::unique_ptr<PicturePrefetch> prefetch;
    // The pending scene block's "exhausted" result: true when its script ran out
    // before "end", "continue" or "random".
    bool sceneExhausted = true;
    // The transforms and target size that SetupView set, for planning frames.
    FrameView frameView;
    // Orders and thins out each frame's draws; its picture is the listed order's.
    FramePlan framePlan;
    // Draw every frame in the listed order, without the plan (tests and measurements
    // compare the two).
    bool drawInListedOrder = false;

private:
    // Says why the file named by `text` was not used, when the environment listens.
    void ReportUnused(const char* what, const std::string& text) const;
    bool PendingIsSwitch() const;
    // Makes the scene script named by the reader's name current; false when it cannot
    // be opened. `reset` false keeps the values the switch block set.
    bool SwitchScript(bool reset);
    void ApplyPendingBlock();
    // Asks the prefetch for the pictures the pending block's object file would load.
    void PrefetchPendingBlock();
    // Gives `layer` the picture file `path`: the prefetched texture when there is one for
    // the file as it is now, else loaded now.
    void LoadLayerPicture(Layer& layer, const std::string& path);
    // One object block of `reader`; false when the rest of the file is not applied.
    bool ApplyObject(ScriptReader& reader, float offsetX, float offsetY, float effect);

    SceneEnvironment environment_;
    // Counts the sequencer's steps (blocks applied, scripts switched to), so that the
    // same pending block is prefetched once.
    uint64_t sequenceSteps_ = 0;
    uint64_t prefetchedStep_ = UINT64_MAX;
    static constexpr int kMaxObjectBlocks = 30;
};

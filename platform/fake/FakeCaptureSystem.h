// A capture system that answers as a test scripts it and records every call in order:
// devices with names (or names that cannot be read), each step's result, the camera's
// current format and what was asked of it, the type the connection offers the renderer,
// and picture controls in memory. Nothing streams on its own: a test hands frames to the
// connected renderer with Deliver, on whatever thread it likes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/CaptureSystem.h"
#include "platform/fake/CallLog.h"
#include "platform/fake/FakeCameraControls.h"

struct FakeCaptureDeviceSpec {
    std::string name;
    HRESULT nameResult = S_OK;  // a failure: the name cannot be read
    HRESULT bindResult = S_OK;
    bool hasControls = true;
    // This camera's own answers, taken before the script's: S_OK leaves the script's.
    HRESULT setFormatResult = S_OK;  // a camera that gives no usable picture
    HRESULT connectResult = S_OK;    // a camera that is busy or gives no frame
};

struct FakeCaptureScript {
    std::vector<FakeCaptureDeviceSpec> devices;
    HRESULT createGraphResult = S_OK;
    HRESULT enumerateResult = S_OK;  // S_OK with devices is answered S_FALSE when there are none
    HRESULT createBuilderResult = S_OK;
    HRESULT setFiltergraphResult = S_OK;
    HRESULT addFilterResult = S_OK;
    HRESULT findStreamConfigResult = S_OK;
    HRESULT getFormatResult = S_OK;
    MediaType currentFormat = DefaultCurrentFormat();
    HRESULT setFormatResult = S_OK;
    HRESULT addRendererResult = S_OK;
    HRESULT findCapturePinResult = S_OK;
    HRESULT connectResult = S_OK;                 // a failure before the renderer is asked
    MediaType connectType = RgbType(320, 240);    // the type the connection offers
    HRESULT runResult = S_OK;
    std::vector<HRESULT> stopResults;             // answers of successive Stops; then S_OK

    // Record.
    CallLog log;
    std::vector<MediaType> formatsSet;
    FakeCameraControlsState controls{{}, &log};
    std::shared_ptr<VideoRendererFilter> connectedRenderer;  // after a successful Connect
    bool running = false;
    int objectsAlive = 0;

    // A camera that currently gives 640 x 480 YUY2 at 30 frames per second.
    static MediaType DefaultCurrentFormat();
    // 24-bit RGB video, bottom-up rows, as the colour converter gives it.
    static MediaType RgbType(int32_t width, int32_t height);
    // The seven picture properties, each supported, manual, value 10 + its number.
    void AddAllControls();
};

class FakeCaptureSystem final : public CaptureSystem {
public:
    FakeCaptureScript script;

    HRESULT CreateFilterGraph(std::unique_ptr<FilterGraph>* graph) override;
    HRESULT EnumerateVideoInputDevices(std::vector<std::unique_ptr<CaptureDevice>>* devices) override;
    HRESULT CreateCaptureGraphBuilder(std::unique_ptr<CaptureGraphBuilder>* builder) override;

    // Hands `bytes` (one frame) to the connected renderer; E_FAIL when none is connected
    // or the graph is not running.
    HRESULT Deliver(const std::vector<uint8_t>& bytes);
};
